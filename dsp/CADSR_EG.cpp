#include "CADSR_EG.h"

#include <cmath>

#include "BuildVariant.h"
#include "EnvelopeStage.h"

CADSR_EG::CADSR_EG(float sr) : attack(0.0f), decay(0.0f), sustain(0.0f), release(0.0f), SR(0.0f) {
  Init(sr);
  // The owner sets the times before the first sample; until then every
  // stage is one sample long.
  UpdateInternal();
}

// The times and the sample counts derived from them are kept: only the
// setters and SetSampleRate recompute the counts.
void CADSR_EG::Init(float sr) {
  level = 0.0f;
  sampleRate = sr;
  stage = kRelease;
}

void CADSR_EG::setAttack(float seconds) {
  attack = seconds;
  UpdateInternal();
}
void CADSR_EG::setDecay(float seconds) {
  decay = seconds;
  UpdateInternal();
}
void CADSR_EG::setSustain(float value) {
  sustain = value;
  UpdateInternal();
}
void CADSR_EG::setRelease(float seconds) {
  release = seconds;
  UpdateInternal();
}
void CADSR_EG::setSR(float seconds) {
  SR = seconds;
  UpdateInternal();
}

void CADSR_EG::SetSampleRate(float sr) {
  sampleRate = sr;
  UpdateInternal();
}

void CADSR_EG::UpdateInternal() {
  attackSamples = stageSamples(attack, sampleRate);
  decaySamples = stageSamples(decay, sampleRate);
  sustainInUse = sustain;
  releaseSamples = stageSamples(release, sampleRate);
  // SR 0 switches the sustain-rate decay off; a negative or invalid time too.
  const float srs = SR * sampleRate;
  SRSamples = (srs > 0.0f) ? stageSamples(SR, sampleRate) : 0.0f;
}

void CADSR_EG::reset() {
  stage = kRelease;
  if constexpr (kBuildVariant == BuildVariant::KestrinVst) {
    // Without a sustain-rate decay the envelope restarts from the sustain level.
    level = (SRSamples <= 0.0f) ? sustainInUse : 0.0f;
  } else {
    level = 0.0f;
  }
}

float CADSR_EG::ADSR_EG(bool gate, bool retrigger, bool hold) {
  if (retrigger) stage = kAttack;

  if (gate) {
    if (stage == kAttack) {
      level = level + 0.5f / attackSamples;
      if (static_cast<double>(level) > 0.95) stage = kDecay;
      return level;
    }
    if (stage == kRelease) return level;
    if (level > sustainInUse) level = level - (level - sustainInUse) / decaySamples;
    if (SRSamples != 0.0f) level = level - level / SRSamples;
  } else {
    stage = kRelease;
    if (!hold) level = level - level / releaseSamples;
    if (SRSamples != 0.0f) level = level - level / SRSamples;
  }
  if (std::fabs(static_cast<double>(level)) < 0.0001) level = 0.0f;
  return level;
}

#include "CAR_EG.h"

#include <cmath>

#include "BuildVariant.h"
#include "EnvelopeStage.h"

CAR_EG::CAR_EG(float sr) : attack(0.0f), release(0.0f) {
  Init(sr);
  // Until the owner sets the times both stages are one sample long.
  UpdateInternal();
}

// Keeps the times and their sample counts.
void CAR_EG::Init(float sr) {
  level = 0.0f;
  sampleRate = sr;
}

void CAR_EG::setAttack(float seconds) {
  attack = seconds;
  UpdateInternal();
}
void CAR_EG::setRelease(float seconds) {
  release = seconds;
  UpdateInternal();
}

void CAR_EG::SetSampleRate(float sr) {
  sampleRate = sr;
  UpdateInternal();
}

void CAR_EG::UpdateInternal() {
  attackSamples = stageSamples(attack, sampleRate);
  releaseSamples = stageSamples(release, sampleRate);
}

void CAR_EG::reset() {
  if constexpr (kBuildVariant == BuildVariant::KestrinVst)
    level = 1.0f;
  else
    level = 0.0f;
}

float CAR_EG::AR_EG(bool gate, bool hold) {
  if (gate) {
    level = level + (1.0f - level) / attackSamples;
    return level;
  }
  if (!hold) level = level - level / releaseSamples;
  if (std::fabs(static_cast<double>(level)) < 0.0001) level = 0.0f;
  return level;
}

/*
 * Runs the organ's mix in place through brilliance filter, vibrato, overdrive, rotary and reverb,
 * then writes it to the outputs with a gliding gain. The setters store switches and gains or pass
 * settings on to the units, and process() uses them on its next block. A silence gate lets
 * process() skip the chain while rotors and gain still move on.
 */
#include "OrganEffects.h"

#include <cmath>

namespace {
constexpr float kVibratoRate = 6.8f;
// Part of the remaining gap closed per sample: going from 0 to 1, the gain is 0.0005 after one
// sample and about 0.63 after 2000.
constexpr float kGainGlide = 0.0005f;
}  // namespace

OrganEffects::OrganEffects()
    : brillianceFilter(900.0f, 44100.0f),
      rotary(44100.0f),
      reverb(44100.0f),
      vibrato(kVibratoRate, 44100.0f),
      overdriveUnit(44100.0f) {}

void OrganEffects::setSampleRate(float rate) {
  // Written as a negated comparison so that NaN is refused along with zero and negative rates; the
  // old rate then stays.
  if (!(rate > 0.0f) || !std::isfinite(rate)) return;
  sampleRate = rate;
  brillianceFilter.SetFrequencies(brillianceCutoff, rate);
  rotary.SetFrequencies(rate);
  reverb.SetFrequencies(rate);
  vibrato.SetFrequencies(kVibratoRate, rate);
  overdriveUnit.SetFrequencies(rate);
}

void OrganEffects::updateTargetGain() {
  // Level 0.5 with full expression and the soft switch on gives 0.25 x 1 x 0.5 = 0.125.
  targetGain = levelSquared * expressionSquared * (volumeSoft ? 0.5f : 1.0f);
}

void OrganEffects::setLevel(float v) {
  levelSquared = v * v;
  updateTargetGain();
}

void OrganEffects::setExpression(float v) {
  expressionSquared = v * v;
  updateTargetGain();
}

void OrganEffects::setVolumeSoft(bool on) {
  volumeSoft = on;
  updateTargetGain();
}

void OrganEffects::setBrilliance(bool on) {
  brillianceCutoff = on ? 2200.0f : 900.0f;
  brillianceFilter.SetFrequencies(brillianceCutoff, sampleRate);
}

void OrganEffects::setReverb1(bool on) {
  reverb1 = on;
  const float depth = (reverb1 ? 0.1f : 0.0f) + (reverb2 ? 0.4f : 0.0f);
  if (!reverb1 && !reverb2) {
    // Emptied when both switches are off, so that an old tail is not heard when reverb returns.
    reverb.ClearBuffer();
  } else {
    reverb.SetDepth(depth);
  }
}

void OrganEffects::setReverb2(bool on) {
  reverb2 = on;
  const float depth = (reverb1 ? 0.1f : 0.0f) + (reverb2 ? 0.4f : 0.0f);
  if (!reverb1 && !reverb2) {
    reverb.ClearBuffer();
  } else {
    reverb.SetDepth(depth);
  }
}

void OrganEffects::setVibratoNormal(bool on) {
  vibratoNormal = on;
  // Both switches on add up to a depth of 0.6.
  vibrato.SetDepth((vibratoNormal ? 0.4f : 0.0f) + (vibratoSmall ? 0.2f : 0.0f));
}

void OrganEffects::setVibratoSmall(bool on) {
  vibratoSmall = on;
  vibrato.SetDepth((vibratoNormal ? 0.4f : 0.0f) + (vibratoSmall ? 0.2f : 0.0f));
}

void OrganEffects::setVibratoChorus(bool on) {
  vibrato.SetVibratoChorusSw(on);
}

void OrganEffects::setRotator(bool on) {
  rotator = on;
}

void OrganEffects::setOverdrive(bool on) {
  overdrive = on;
}

void OrganEffects::setRotorSpeed(bool fast) {
  rotary.setSpeed(fast ? 1 : 0);
}

void OrganEffects::setRotaryOutput(float v) {
  rotary.setOutput(v);
}
void OrganEffects::setRotaryCrossOver(float v) {
  rotary.setCrossOver(v);
}
void OrganEffects::setRotaryHiWidth(float v) {
  rotary.setHiWidth(v);
}
void OrganEffects::setRotaryHiDepth(float v) {
  rotary.setHiDepth(v);
}
void OrganEffects::setRotaryHiThrob(float v) {
  rotary.setHiThrob(v);
}
void OrganEffects::setRotaryLoWidth(float v) {
  rotary.setLoWidth(v);
}
void OrganEffects::setRotarySpeedAdj(float v) {
  rotary.setSpeedAdj(v);
}
void OrganEffects::setRotaryLoThrob(float v) {
  rotary.setLoThrob(v);
}

void OrganEffects::setSaturation(float v) {
  overdriveUnit.setParameter(0, v);
}
void OrganEffects::setOverdriveTone(float v) {
  overdriveUnit.setParameter(1, v);
}
void OrganEffects::setOverdriveGain(float v) {
  overdriveUnit.setParameter(2, v);
}

void OrganEffects::applyGain(const float* mixLeft, const float* mixRight, float* outLeft,
                             float* outRight, int frames) {
  float g = gain;
  const double target = targetGain;
  for (int i = 0; i < frames; ++i) {
    // The glide nears the target ever more slowly, so within 1e-10 the gain is set to it exactly.
    if (g < target - 1e-10 || g > target + 1e-10) {
      g = g - (g - targetGain) * kGainGlide;
    } else {
      g = targetGain;
    }
    outLeft[i] = mixLeft[i] * g;
    outRight[i] = mixRight[i] * g;
  }
  gain = g;
}

void OrganEffects::process(float* mixLeft, float* mixRight, float* outLeft, float* outRight,
                           int frames, bool /*replacing*/) {
  if (frames <= 0 || mixLeft == nullptr || mixRight == nullptr || outLeft == nullptr ||
      outRight == nullptr) {
    return;
  }
  // Only the left channel of the mix is heard (the filter feeds both).
  const bool silentInput = SilenceGate::isSilent(mixLeft, frames);
  if (silence.skip(silentInput)) {
    // The rotors keep turning through silence, so they do not resume from where the sound stopped.
    rotary.advanceRotors(frames);
    for (int i = 0; i < frames; ++i) mixLeft[i] = mixRight[i] = 0.0f;
    applyGain(mixLeft, mixRight, outLeft, outRight, frames);
    return;
  }

  float* mix[2] = {mixLeft, mixRight};
  // The filter overwrites the right channel with the filtered left one, so it must come before the
  // stereo units.
  brillianceFilter.Process(mixLeft, mix, frames);
  vibrato.Vibrato(mix, mix, frames);
  if (overdrive) overdriveUnit.Overdrive(mix, mix, frames);
  rotary.Rotary(mix, mix, frames, rotator);
  if (reverb1 || reverb2) reverb.Reverb(mix, mix, frames);
  // Watches the signal before the gain, so a volume of zero does not count as silence.
  silence.observe(silentInput, mixLeft, mixRight, frames);

  applyGain(mixLeft, mixRight, outLeft, outRight, frames);
}

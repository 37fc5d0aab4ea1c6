/*
 * Runs the mono mix through a bass equaliser and a gliding gain, copies it to both outputs and
 * applies the effects there in place. The setters store a target gain or retune an effect; process
 * then moves the gain towards its target sample by sample. The silence gate is asked before
 * rendering whether the block can be dropped, and is told afterwards what came out. The two
 * equalisers must stay tuned alike, because the output of the second, fed zeros, is subtracted
 * from the first.
 */
#include "PianoEffects.h"

#include <cmath>

namespace {

constexpr float kStartRate = 44100.0f;
constexpr float kGainStep = 0.0005f;

// A setting from 0 to 1; false for one that is not a number.
bool setting(float& v) {
  // NaN fails both comparisons below and would pass through unclamped, so it is turned away first.
  if (std::isnan(v)) return false;
  if (v < 0.0f) v = 0.0f;
  if (v > 1.0f) v = 1.0f;
  return true;
}

float sweepRate(float v) {
  // Setting 0 still sweeps, at 0.01 Hz, and setting 1 gives 1.21 Hz. The starting chorus rate of
  // 6.8 Hz lies above this range, so no setting returns to it.
  return 1.2f * v + 0.01f;
}

// The output gain one sample on: a one-pole glide to the target, 1/2000 of
// the distance per sample.
float glide(float current, float target) {
  const double c = current;
  // Landing exactly on the target ends a fade to 0, which would otherwise go on shrinking into
  // ever smaller numbers.
  if (c >= target - 1e-10 && c <= target + 1e-10) return target;
  return current - (current - target) * kGainStep;
}

}  // namespace

PianoEffects::PianoEffects()
    : reverb(std::make_unique<CReverb>(kStartRate)),
      phaser(std::make_unique<CPhaser>(kStartPhaserRate, kStartRate)),
      chorus(std::make_unique<CChorus>(kStartChorusRate, kStartRate)),
      equaliser(std::make_unique<CThreeBandEq>(kStartRate)),
      equaliserOffset(std::make_unique<CThreeBandEq>(kStartRate)) {}

PianoEffects::~PianoEffects() {
  reverb.reset();
  equaliser.reset();
  equaliserOffset.reset();
  phaser.reset();
  chorus.reset();
}

void PianoEffects::setSampleRate(float rate) {
  // The negated test also refuses NaN; a refused rate leaves the old tuning in place.
  if (!(rate > 0.0f) || !std::isfinite(rate)) return;
  sampleRate = rate;
  reverb->SetFrequencies(rate);
  phaser->SetFrequencies(phaserRate, rate);
  chorus->SetFrequencies(chorusRate, rate);
  equaliser->SetFrequencies(rate);
  equaliserOffset->SetFrequencies(rate);
  offsetSettled = false;
}

void PianoEffects::setVolume(float v) {
  if (!setting(v)) return;
  // At 0.5 the gain is 0.05; with expression also at 0.5 (factor 0.25) the target becomes 0.0125.
  volumeGain = v * v * 0.2f;
  targetGain = volumeGain * expressionFactor;
  if (!processed) currentGain = targetGain;
}

void PianoEffects::setBass(float v) {
  if (!setting(v)) return;
  equaliser->set_lowGain(2.0f * v);
  equaliserOffset->set_lowGain(2.0f * v);
  offsetSettled = false;
}

void PianoEffects::setExpression(float x) {
  if (!setting(x)) return;
  expressionFactor = x * x;
  targetGain = expressionFactor * volumeGain;
  if (!processed) currentGain = targetGain;
}

void PianoEffects::setChorusOn(bool on) {
  chorusOn = on;
}

void PianoEffects::setChorusSpeed(float v) {
  if (!setting(v)) return;
  chorusRate = sweepRate(v);
  chorus->SetFrequencies(chorusRate, sampleRate);
}

void PianoEffects::setChorusDepth(float v) {
  if (!setting(v)) return;
  chorus->SetDepth(v);
}

void PianoEffects::setPhaserOn(bool on) {
  phaserOn = on;
}

void PianoEffects::setPhaserSpeed(float v) {
  if (!setting(v)) return;
  phaserRate = sweepRate(v);
  phaser->SetFrequencies(phaserRate, sampleRate);
}

void PianoEffects::setPhaserDepth(float v) {
  if (!setting(v)) return;
  phaser->SetDepth(v);
}

void PianoEffects::setReverbOn(bool on) {
  reverbOn = on;
  if (!on) reverb->ClearBuffer();
}

void PianoEffects::setReverbDepth(float v) {
  if (!setting(v)) return;
  reverb->SetDepth(v);
}

void PianoEffects::setReverbSize(float v) {
  if (!setting(v)) return;
  reverb->SetSize(v);
}

void PianoEffects::setReverbFilter(float v) {
  if (!setting(v)) return;
  reverb->SetFilter(v);
}

void PianoEffects::renderDry(const float* in, float* left, float* right, int frames) {
  const float target = targetGain;
  float current = currentGain;
  for (int i = 0; i < frames; ++i) {
    current = glide(current, target);
    // The input sample is read before either output is written, so a replacing host may pass the
    // same buffer for both.
    const float y = (equaliser->bass(in[i]) - nextOffset()) * current;
    left[i] = y;
    right[i] = y;
  }
  currentGain = current;
}

float PianoEffects::nextOffset() {
  if (offsetSettled) return offset;
  const CThreeBandEq& twin = *equaliserOffset;
  const float before[4] = {twin.lowPoles[0], twin.lowPoles[1], twin.lowPoles[2], twin.lowPoles[3]};
  // Copied before the call, since twin is a reference and shows the new state afterwards. The
  // offset counts as settled only when the histories are zero and the call left all four poles
  // exactly as they were.
  const float hist3 = twin.hist3;
  offset = equaliserOffset->bass(0.0f);
  offsetSettled = hist3 == 0.0f && twin.hist1 == 0.0f && twin.hist2 == 0.0f &&
                  before[0] == twin.lowPoles[0] && before[1] == twin.lowPoles[1] &&
                  before[2] == twin.lowPoles[2] && before[3] == twin.lowPoles[3];
  return offset;
}

void PianoEffects::runEffects(float* left, float* right, int frames) {
  float* buffers[2] = {left, right};
  if (phaserOn) phaser->Phaser(buffers, buffers, frames);
  if (chorusOn) chorus->Chorus(buffers, buffers, frames);
  if (reverbOn) reverb->Reverb(buffers, buffers, frames);
}

void PianoEffects::process(float* inLeft, float* /*inRight*/, float* outLeft, float* outRight,
                           int frames, bool replacing) {
  if (inLeft == nullptr || outLeft == nullptr || outRight == nullptr || frames <= 0) return;
  processed = true;
  const bool silentInput = SilenceGate::isSilent(inLeft, frames);
  if (silence.skip(silentInput)) {
    // The gain moves on as if the block had been rendered, so returning sound does not resume at
    // an outdated level.
    for (int i = 0; i < frames; ++i) currentGain = glide(currentGain, targetGain);
    if (replacing) {
      for (int i = 0; i < frames; ++i) outLeft[i] = outRight[i] = 0.0f;
    }
    return;
  }
  if (replacing) {
    renderDry(inLeft, outLeft, outRight, frames);
    runEffects(outLeft, outRight, frames);
    // Measured after the effects, so a ringing tail counts as sound even when the input is silent.
    silence.observe(silentInput, outLeft, outRight, frames);
    return;
  }
  // A block of 600 frames runs as chunks of 256, 256 and 88.
  for (int done = 0; done < frames; done += kChunk) {
    const int n = frames - done < kChunk ? frames - done : kChunk;
    renderDry(inLeft + done, scratchLeft, scratchRight, n);
    runEffects(scratchLeft, scratchRight, n);
    // The gate sees the scratch buffers, not the outputs, which already hold other signals from
    // the host.
    silence.observe(silentInput, scratchLeft, scratchRight, n);
    for (int i = 0; i < n; ++i) {
      outLeft[done + i] += scratchLeft[i];
      outRight[done + i] += scratchRight[i];
    }
  }
}

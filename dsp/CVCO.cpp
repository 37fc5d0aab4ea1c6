/*
 * Derives a sawtooth and a pulse from one shared phase, so the two waves stay locked together.
 * Construction stretches short ramps into full-size saw tables and leaves the pulse mask all low;
 * a shape is then made by a reset followed by segment calls. Each sample advances the phase,
 * interpolates the saw and averages the mask over the positions passed since the previous sample.
 */
#include "CVCO.h"

#include <cmath>
#include <cstring>

#include "ToneTables.h"

namespace {
// The KestrinAU oscillator keeps a log in the current directory; the other
// builds have no log member at all.
[[maybe_unused]] void openLog(CVCO::NoLog&) {}
[[maybe_unused]] void openLog(std::unique_ptr<DebugLog>& log) {
  log = std::make_unique<DebugLog>("VCO.log");
}
}  // namespace

CVCO::CVCO(float sr) : lastIndex(0), lastPulse(0.0f), phase(0.0), sampleRate(sr) {
  resampler[0] = std::make_unique<CResampling>(31);
  resampler[1] = std::make_unique<CResampling>(15);
  resampler[2] = std::make_unique<CResampling>(7);

  float ramp[128];
  for (int k = 0; k < kSawTables; ++k) {
    const int n = 128 >> k;
    // Fewer points hold fewer harmonics, for use at higher increments; n = 4 gives -1, -1/3, 1/3,
    // 1.
    for (int i = 0; i < n; ++i)
      ramp[i] = static_cast<float>(i + i) / static_cast<float>(n - 1) - 1.0f;
    sawTable[k] = std::make_unique<float[]>(kTableSize);
    const CResampling& rs = (k <= 3) ? *resampler[0] : (k == 4) ? *resampler[1] : *resampler[2];
    rs.resamplingAll(n, kTableSize, ramp, sawTable[k].get(), true);
  }

  static_assert(kTableSize == tone::kSineTableSize);
  sineTable = tone::sineTable();

  // Cleared here as well, so an owner that forgets the reset gets a defined shape.
  pulseMask = std::make_unique<unsigned char[]>(kTableSize);

  openLog(log);
}

CVCO::~CVCO() = default;

void CVCO::resetPulseWaveform() {
  std::memset(pulseMask.get(), 0, kTableSize);
}

// Only sets entries, so successive calls form a union until the next reset. With step 64 a segment
// spans 16 positions: lo 3, hi 7 marks 48 to 127.
void CVCO::setPulseWaveform(int step, int lo, int hi) {
  for (int i = 0; i < kTableSize; ++i) {
    const long long seg = static_cast<long long>(i) * step / kTableSize;
    if (lo <= seg && seg <= hi) pulseMask[i] = 1;
  }
}

void CVCO::wrapPhase() {
  // Large, negative or non-finite increments: bring the phase back into
  // [0, 1024) however far it went.
  if (!std::isfinite(phase)) {
    phase = 0.0;
    return;
  }
  phase = std::fmod(phase, static_cast<double>(kTableSize));
  if (phase < 0.0) phase += kTableSize;
  // A tiny negative remainder plus 1024 can round to exactly 1024, which is outside the range.
  if (!(phase < kTableSize)) phase = 0.0;
}

void CVCO::VCO_Saw_Pulse(double inc, float env, bool pwm, float* saw, float* pulse) {
  phase = phase + inc;
  if (phase >= kTableSize) phase -= kTableSize;
  // The negated test also catches a NaN phase.
  if (!(phase >= 0.0 && phase < kTableSize)) [[unlikely]]
    wrapPhase();

  const CResampling& rs = *resampler[0];
  if (inc < 4.0)
    *saw = rs.sampleComputeLinear(phase, kTableSize, sawTable[0].get(), true);
  else if (inc < 8.0)
    *saw = rs.sampleComputeLinear(phase, kTableSize, sawTable[1].get(), true);
  else if (inc < 12.0)
    *saw = rs.sampleComputeLinear(phase, kTableSize, sawTable[2].get(), true);
  else if (inc < 20.0)
    *saw = rs.sampleComputeLinear(phase, kTableSize, sawTable[3].get(), true);
  else if (inc < 32.0)
    *saw = rs.sampleComputeLinear(phase, kTableSize, sawTable[4].get(), true);
  else if (inc < 52.0)
    *saw = rs.sampleComputeLinear(phase, kTableSize, sawTable[5].get(), true);
  else
    *saw = rs.sampleComputeLinear(phase, kTableSize, sineTable, true) * 0.7f;

  const int k = static_cast<int>(phase);
  // Masking keeps the distance right across the wrap: from 1000 to 8 gives 32.
  const int steps = (k - lastIndex) & (kTableSize - 1);
  // An increment below 1 can stay on one position; the previous value is then held, which also
  // avoids dividing by zero.
  if (steps != 0) {
    const unsigned char* mask = pulseMask.get();
    float sum = 0.0f;
    if (pwm) {
      // env 0 puts the edge at 512, env 1 at about 853; mask entries above the edge still count as
      // high.
      const double w = (static_cast<double>(env) / 3.0 + 0.5) * kTableSize;
      for (int s = 0; s < steps; ++s) {
        const int p = (k - s) & (kTableSize - 1);
        sum += (w > p || mask[p]) ? 1.0f : -1.0f;
      }
    } else {
      for (int s = 0; s < steps; ++s) {
        const int p = (k - s) & (kTableSize - 1);
        sum += mask[p] ? 1.0f : -1.0f;
      }
    }
    lastPulse = sum / static_cast<float>(steps);
  }
  *pulse = lastPulse;
  lastIndex = k;
}

#pragma once

#include <memory>
#include <type_traits>

#include "BuildVariant.h"
#include "CResampling.h"
#include "DebugLog.h"

// The solo synthesizer's oscillator: one phase giving a band-limited sawtooth
// (six tables chosen by the increment, a sine above them) and a pulse wave
// read from a 1024-step mask, box-filtered over the positions crossed.
class CVCO {
 public:
  explicit CVCO(float sampleRate);
  ~CVCO();
  CVCO(const CVCO&) = delete;
  CVCO& operator=(const CVCO&) = delete;

  static constexpr int kTableSize = 1024;
  static constexpr int kSawTables = 6;

  // Clears all 1024 mask entries.
  void resetPulseWaveform();
  // Sets mask[i] for every i whose segment (i * step / 1024) lies in [lo, hi].
  void setPulseWaveform(int step, int lo, int hi);

  // inc: phase increment in table positions per sample (1024 * f / sr).
  void VCO_Saw_Pulse(double inc, float env, bool pwm, float* saw, float* pulse);

  struct NoLog {};
  using LogMember = std::conditional_t<kBuildVariant == BuildVariant::KestrinAU,
                                       std::unique_ptr<DebugLog>, NoLog>;

  int lastIndex;                                  // integer position at the previous sample
  float lastPulse;                                // pulse value of the previous sample
  double phase;                                   // 0 <= phase < 1024
  float sampleRate;                               // stored only
  std::unique_ptr<float[]> sawTable[kSawTables];  // band-limited ramps of 128 ... 4 points
  const float* sineTable;                         // sin(2*pi*i/1024), shared
  std::unique_ptr<unsigned char[]> pulseMask;     // non-zero = high
  std::unique_ptr<CResampling> resampler[3];      // 31, 15 and 7 taps
  [[no_unique_address]] LogMember log;            // "VCO.log", KestrinAU build only

 private:
  void wrapPhase();
};

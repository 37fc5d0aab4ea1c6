#pragma once

#include <memory>

#include "BuildVariant.h"
#include "CLPFilter.h"

// Multi-tap reverb on one 65536-sample ring. The sum of both inputs plus a
// fed-back tap is written into the ring; each output adds to its dry input a
// weighted sum of 30 taps scaled by the depth. Tap times are samples at
// 44100 Hz, stretched with the sample rate (at most four times).
//
// The organ build uses a plainer form: a fixed feedback of 0.45, no damping
// filters (so no SetSize and no SetFilter) and depth = setting / 2. The other
// builds damp each output with a one-pole low-pass.
//
// If the ring could not be allocated the effect passes its input through.
class CReverb {
 public:
  static constexpr bool kSimpleForm = (kBuildVariant == BuildVariant::Dravik);

  explicit CReverb(float sampleRate);
  ~CReverb() = default;
  CReverb(const CReverb&) = delete;
  CReverb& operator=(const CReverb&) = delete;

  // Stretches the tap times to the new rate; the ring is kept.
  void SetFrequencies(float sampleRate);
  void SetConvolutionSamples();
  void SetDepth(float d);
  template <BuildVariant V = kBuildVariant>
  requires(V != BuildVariant::Dravik) void SetSize(float s) { feedback = 0.6f * s + 0.05f; }
  // Damping cutoff 200 Hz (0) to 7200 Hz (1).
  template <BuildVariant V = kBuildVariant>
  requires(V != BuildVariant::Dravik) void SetFilter(float f) {
    filterSetting = f;
    applyFilter();
  }
  void ClearBuffer();

  void Reverb(float** in, float** out, int n);
  // Single-channel forms, kept for the interface; they do not process.
  void Reverb(float* in, float** out, int n);
  double Reverb(double x, int n);

  static constexpr int kRingSize = 65536;
  static constexpr int kRingMask = kRingSize - 1;
  static constexpr int kTaps = 30;
  static constexpr float kFeedbackTap = 16350.0f;
  static constexpr float kMaxScale = 4.0f;
  static const float kLeftTaps[kTaps];
  static const float kLeftWeights[kTaps];
  static const float kRightTaps[kTaps];
  static const float kRightWeights[kTaps];
  // Ring values this small are stored as zero, so a dying tail reaches
  // silence instead of crawling through the denormal range.
  static constexpr float kFlush = 1e-10f;

  float depth;
  float feedback;
  float filterSetting;
  std::unique_ptr<float[]> ring;
  int writeIndex;
  float sampleRate;
  float scale;
  int tapOffsets[2 * kTaps];  // left taps, then right taps
  int feedbackOffset;
  std::unique_ptr<CLPFilter> dampLeft;  // not used in the organ build
  std::unique_ptr<CLPFilter> dampRight;

 private:
  void applyFilter();
};

/*
 * Writes the summed input plus a delayed feedback tap into one ring, then forms each output from
 * its own set of weighted taps. SetFrequencies turns the tap tables into ring offsets and retunes
 * the damping filters, so the sample loop needs only an addition and a mask per tap. The ring and
 * writeIndex carry the tail from block to block.
 */
#include "CReverb.h"

#include <algorithm>
#include <cmath>
#include <new>

// Each tap pairs with the weight at the same index. The two sides use different times, which makes
// the outputs differ although they read the same ring.
const float CReverb::kLeftTaps[kTaps] = {1365,  2071,  2571,  3071,  3571,  4099,  4499,  5099,
                                         5499,  6088,  6688,  7398,  7898,  8398,  8898,  9098,
                                         9598,  10045, 10445, 10958, 11158, 12284, 12784, 13027,
                                         13527, 14038, 14638, 15262, 15762, 16305};
const float CReverb::kLeftWeights[kTaps] = {
    0.111f,  0.0994f, 0.0994f, 0.0954f, 0.0954f, 0.09f,   0.09f,   0.085f,  0.085f,  0.0806f,
    0.0806f, 0.0841f, 0.0841f, 0.0821f, 0.0821f, 0.0811f, 0.0811f, 0.08f,   0.08f,   0.072f,
    0.072f,  0.0675f, 0.0675f, 0.0697f, 0.0697f, 0.0624f, 0.0624f, 0.0705f, 0.0705f, 0.0597f};
const float CReverb::kRightTaps[kTaps] = {1053,  1869,  2269,  2869,  3269,  3682,  4082,  4682,
                                          5082,  5819,  6319,  7294,  7894,  8394,  8894,  9294,
                                          9694,  10319, 10919, 11419, 11919, 12072, 12572, 13087,
                                          13687, 14093, 14593, 15470, 15870, 16286};
const float CReverb::kRightWeights[kTaps] = {
    0.1179f, 0.1078f, 0.1078f, 0.0978f, 0.0978f, 0.0925f, 0.0925f, 0.0825f, 0.0825f, 0.0777f,
    0.0777f, 0.0928f, 0.0928f, 0.09f,   0.09f,   0.0849f, 0.0849f, 0.082f,  0.082f,  0.08f,
    0.08f,   0.0827f, 0.0827f, 0.0793f, 0.0793f, 0.0579f, 0.0579f, 0.0586f, 0.0586f, 0.0538f};

// The damping filters are built at 5000 Hz; the filter setting starts at the
// value that gives the same cutoff, so a retune before the owner's first
// SetFilter keeps it.
static constexpr float kStartFilterSetting = (5000.0f - 200.0f) / 7000.0f;

CReverb::CReverb(float sampleRate_)
    : depth(0.0f),
      feedback(kSimpleForm ? 0.45f : 0.05f),
      filterSetting(kStartFilterSetting),
      writeIndex(0),
      sampleRate(sampleRate_),
      scale(1.0f),
      tapOffsets{},
      feedbackOffset(0) {
  // The filters must exist before SetFrequencies below, which retunes them through applyFilter.
  if constexpr (!kSimpleForm) {
    dampLeft = std::make_unique<CLPFilter>(5000.0f, sampleRate_);
    dampRight = std::make_unique<CLPFilter>(5000.0f, sampleRate_);
  }
  ring.reset(new (std::nothrow) float[kRingSize]);
  SetFrequencies(sampleRate_);
  ClearBuffer();
}

void CReverb::SetFrequencies(float sampleRate_) {
  sampleRate = sampleRate_;
  // The cap keeps the longest delay inside the ring: 16350 * 4 is 65400, under 65536.
  scale = std::min(sampleRate_ / 44100.0f, kMaxScale);
  applyFilter();
  SetConvolutionSamples();
}

void CReverb::SetConvolutionSamples() {
  for (int k = 0; k < kTaps; ++k) {
    // A delay is stored as ring size minus delay, so adding it to the write index and masking
    // steps back. At 44100 Hz tap 1365 becomes 64171. The cut to int rounds fractional delays up:
    // at 48000 Hz 1485.7 becomes 1486.
    tapOffsets[k] = static_cast<int>(-kLeftTaps[k] * scale + 65536.0f);
    tapOffsets[kTaps + k] = static_cast<int>(-kRightTaps[k] * scale + 65536.0f);
  }
  feedbackOffset = static_cast<int>(-kFeedbackTap * scale + 65536.0f);
}

void CReverb::SetDepth(float d) {
  // In the second form a setting of 0 still leaves a depth of 0.04, so the effect stays faintly
  // audible.
  if constexpr (kSimpleForm)
    depth = d * 0.5f;
  else
    depth = 0.25f * d + 0.04f;
}

void CReverb::applyFilter() {
  // The simple form creates no filters and stops here. Otherwise a setting of 0.5 gives a cutoff
  // of 3700 Hz.
  if (!dampLeft) return;
  const float cutoff = 7000.0f * filterSetting + 200.0f;
  dampLeft->SetFrequencies(cutoff, sampleRate);
  dampRight->SetFrequencies(cutoff, sampleRate);
}

void CReverb::ClearBuffer() {
  if (ring) std::fill(ring.get(), ring.get() + kRingSize, 0.0f);
}

void CReverb::Reverb(float** in, float** out, int n) {
  float* const r = ring.get();
  if (!r) {
    for (int i = 0; i < n; ++i) {
      out[0][i] = in[0][i];
      out[1][i] = in[1][i];
    }
    return;
  }
  const int* const lo = tapOffsets;
  const int* const ro = tapOffsets + kTaps;
  int w = writeIndex;
  for (int i = 0; i < n; ++i) {
    const float xl = in[0][i];
    const float xr = in[1][i];
    // Read before the write below; the tap lies 16350 samples back at 44100 Hz, about 0.37 s, and
    // sets the time between repeats of the whole tap pattern.
    const float back = r[(w + feedbackOffset) & kRingMask];
    float v;
    if constexpr (kSimpleForm)
      v = back * 0.45f + xl + xr;
    else
      v = (xl + xr) + feedback * back;
    // The new sample is stored before the taps are summed, so a delay that scales down to 0 at a
    // very low rate reads the current sample.
    r[w] = std::fabs(v) < kFlush ? 0.0f : v;

    float sl = 0.0f, sr = 0.0f;
    for (int k = 0; k < kTaps; ++k) sl += r[(w + lo[k]) & kRingMask] * kLeftWeights[k];
    for (int k = 0; k < kTaps; ++k) sr += r[(w + ro[k]) & kRingMask] * kRightWeights[k];

    if constexpr (kSimpleForm) {
      out[0][i] = depth * sl + xl;
      out[1][i] = depth * sr + xr;
    } else {
      // Depth is applied ahead of the filter, so a sudden depth change is smoothed by it; the dry
      // signal is added afterwards and stays undamped.
      out[0][i] = static_cast<float>(dampLeft->LP_filter(static_cast<double>(sl * depth))) + xl;
      out[1][i] = static_cast<float>(dampRight->LP_filter(static_cast<double>(sr * depth))) + xr;
    }
    w = (w + 1) & kRingMask;
  }
  writeIndex = w;
}

void CReverb::Reverb(float*, float**, int) {}

// Returns the input unchanged and leaves the ring alone.
double CReverb::Reverb(double x, int) {
  return x;
}

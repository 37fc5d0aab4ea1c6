/*
 * Writes the left input into a short ring and adds a swept, interpolated tap to it. Depth glides
 * towards its target and phase advances on each sample, both carrying over between blocks.
 */
#include "CPhaser.h"

#include <cmath>

CPhaser::CPhaser(float rate_, float sampleRate_)
    : rate(rate_ / sampleRate_),
      phase(0.0),
      ring{},
      writeIndex(0),
      depthTarget(0.0f),
      depth(0.0f),
      sampleRate(sampleRate_) {}

void CPhaser::SetFrequencies(float rate_, float sampleRate_) {
  for (float& v : ring) v = 0.0f;
  sampleRate = sampleRate_;
  rate = rate_ / sampleRate_;
}

void CPhaser::SetDepth(float d) {
  // Not a number counts as 0, so one bad setting cannot poison the glide.
  if (d > 1.0f)
    depthTarget = 15.0f;
  else if (!(d >= 0.0f))
    depthTarget = 0.0f;
  else
    depthTarget = d * 15.0f;
}

void CPhaser::Phaser(float** in, float** out, int n) {
  for (int i = 0; i < n; ++i) {
    // The glide only approaches its target, so the last tiny difference is closed in one step.
    if (std::fabs(static_cast<double>(depth) - depthTarget) < 1e-10)
      depth = depthTarget;
    else
      depth = depth + (depth - depthTarget) * -0.0005f;

    const float x = in[0][i];
    phase = rate + phase;
    ring[writeIndex] = x;

    // Between 1 and 31 samples back from the newest sample.
    const double d = std::sin(phase * 6.2831853071796) * depth + 16.0;
    const int t = static_cast<int>(d);
    const float f = static_cast<float>(d - t);
    // The index may be negative; the mask wraps it. From writeIndex 3 with t 18, -15 becomes slot
    // 17.
    const int k = writeIndex - t;
    const float a = ring[k & kRingMask];
    const float b = ring[(k - 1) & kRingMask];
    // For d = 18.25 this is x + 0.75 * a + 0.25 * b.
    const float y = (x + a) - (a - b) * f;

    out[0][i] = y;
    out[1][i] = y;
    writeIndex = (writeIndex + 1) & kRingMask;
  }
}

#include "CVibrato.h"

#include <algorithm>
#include <cmath>

#include "RingTap.h"

CVibrato::CVibrato(float rate_, float sampleRate_)
    : rate(rate_ / sampleRate_),
      phase(0.0),
      ring{},
      writeIndex(0),
      depthTarget(0.0f),
      depth(0.0f),
      sampleRate(sampleRate_),
      chorusSw(false) {}

void CVibrato::SetFrequencies(float rate_, float sampleRate_) {
  for (double& v : ring) v = 0.0;
  sampleRate = sampleRate_;
  rate = rate_ / sampleRate_;
}

// Depths beyond the ring length only alias; holding them there keeps the
// sweep's integer part representable. Not a number counts as 0, so one bad
// setting cannot poison the glide.
void CVibrato::SetDepth(float d) {
  depthTarget = d == d ? std::clamp(d, -32.0f, 32.0f) : 0.0f;
}

void CVibrato::SetVibratoChorusSw(bool chorus) {
  chorusSw = chorus;
}

// The line d - 1 samples behind the newest sample, linearly interpolated.
double CVibrato::tap(double d) const {
  return ringTap(ring, writeIndex, d);
}

void CVibrato::Vibrato(float** in, float** out, int n) {
  constexpr double kTwoPi = 6.2831853071796;
  for (int i = 0; i < n; ++i) {
    if (std::fabs(static_cast<double>(depth) - depthTarget) < 1e-10)
      depth = depthTarget;
    else
      depth = depth + (depth - depthTarget) * -0.0005f;

    const float x = in[0][i];
    phase = phase + rate;
    ring[writeIndex] = x;
    writeIndex = (writeIndex + 1) & kRingMask;

    const double theta = phase * kTwoPi;
    if (chorusSw && depthTarget > 0.0f) {
      const double d1 = std::sin(theta) * depth + 1.0;
      const double d2 = std::cos(theta) * depth + 1.0;
      const float dry = x * 0.36f;
      out[0][i] = dry + static_cast<float>(tap(d1)) * 0.8f;
      out[1][i] = dry + static_cast<float>(tap(d2)) * 0.8f;
    } else {
      const double d = std::sin(theta) * depth + 1.0;
      const float y = static_cast<float>(tap(d));
      out[0][i] = y;
      out[1][i] = y;
    }
  }
}

#include "CChorus.h"

#include <cmath>

#include "RingTap.h"

CChorus::CChorus(float rate_, float sampleRate_)
    : rate((rate_ + 0.01f) / sampleRate_),
      phase(0.0),
      ring{},
      writeIndex(0),
      depthTarget(0.001f),
      depth(0.001f),
      sampleRate(sampleRate_) {}

void CChorus::SetFrequencies(float rate_, float sampleRate_) {
  for (double& v : ring) v = 0.0;
  sampleRate = sampleRate_;
  rate = (rate_ + 0.01f) / sampleRate_;
}

void CChorus::SetDepth(float d) {
  // Capped at 1 so the taps stay in the line; a negative setting counts as
  // 0, which also keeps the dry divisor 1 + depth away from zero.
  if (d > 0.999f)
    depthTarget = 1.0;
  else if (d > 0.0f)
    depthTarget = d + 0.001f;
  else
    depthTarget = 0.001f;
}

// The line d - 1 samples behind the newest sample, linearly interpolated.
double CChorus::tap(double d) const {
  return ringTap(ring, writeIndex, d);
}

void CChorus::Chorus(float** in, float** out, int n) {
  for (int i = 0; i < n; ++i) {
    if (std::fabs(depth - depthTarget) < 1e-10)
      depth = depthTarget;
    else
      depth = depth + (depth - depthTarget) * -0.0005000000237487257;

    const float x = in[0][i];
    ring[writeIndex] = x;
    phase = phase + rate;
    writeIndex = (writeIndex + 1) & kRingMask;

    const double D = depth * 40.0;
    const double th = phase * 6.2831853071796;
    const double th3 = phase * 9.4247779607694;
    const double d1 = 200.0 + D * std::sin(th);
    const double d2 = D * std::cos(th) + 200.0;
    const double d3 = D * std::sin(th3) + 150.0;
    const double d4 = 150.0 - D * std::cos(th3);

    const float dry = x / (static_cast<float>(depth) + 1.0f);
    const float g = static_cast<float>(0.69999998807907104 * depth);
    float l = dry, r = dry;
    l += static_cast<float>(tap(d1)) * g;
    r += static_cast<float>(tap(d2)) * g;
    l += static_cast<float>(tap(d3)) * g;
    r += static_cast<float>(tap(d4)) * g;
    out[0][i] = l;
    out[1][i] = r;
  }
}

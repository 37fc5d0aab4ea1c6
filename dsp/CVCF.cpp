#include "CVCF.h"

#include <cmath>

CVCF::CVCF(float sampleRate) {
  Init(sampleRate);
}

void CVCF::Init(float sampleRate) {
  SetSampleRate(sampleRate);
  y1 = y2 = y3 = y4 = 0.0f;
  oldx = oldy1 = oldy2 = oldy3 = 0.0f;
}

void CVCF::SetSampleRate(float sampleRate) {
  sr = sampleRate;
  halfSr = sampleRate * 0.5f;
}

float CVCF::VCF(float x, float cutoff, float resonance) {
  if (resonance > 0.99f) resonance = 0.99f;
  if (resonance < 0.0f) resonance = 0.0f;
  // Above half the sample rate every stage would be unstable.
  const float maxCutoff = (halfSr < 20000.0f) ? halfSr : 20000.0f;
  if (cutoff < 1.0f) cutoff = 1.0f;
  if (cutoff > maxCutoff) cutoff = maxCutoff;

  const float f = cutoff / halfSr;
  const float k = 3.6f * f + (-1.6f * f) * f - 1.0f;
  const float p = (1.0f + k) * 0.5f;
  const float scale =
      static_cast<float>(std::exp((1.0 - static_cast<double>(p)) * 1.3862489461898804));
  const float r = resonance * scale;

  const float in = (x - r * y4) + kVsa;
  y1 = p * in + p * oldx - k * y1;
  y2 = p * y1 + p * oldy1 - k * y2;
  y3 = p * y2 + p * oldy2 - k * y3;
  y4 = p * y3 + p * oldy3 - k * y4;
  const double y4d = y4;
  y4 = y4 + static_cast<float>(y4d * y4d * y4d) / (-6.0f);
  oldx = in;
  oldy1 = y1;
  oldy2 = y2;
  oldy3 = y3;

  // A loud input at a high cutoff can drive the clipped loop past the turn
  // of the cubic and on to infinity; once a state is no longer finite the
  // filter starts again from rest.
  if (!(std::isfinite(in) && std::isfinite(y1) && std::isfinite(y2) && std::isfinite(y3) &&
        std::isfinite(y4))) [[unlikely]] {
    y1 = y2 = y3 = y4 = 0.0f;
    oldx = oldy1 = oldy2 = oldy3 = 0.0f;
    return 0.0f;
  }
  return y4;
}

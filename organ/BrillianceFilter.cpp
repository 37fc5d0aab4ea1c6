/*
 * Filters a mono block with one pole and writes the same result to both outputs, carrying z
 * between blocks.
 */
#include "BrillianceFilter.h"

#include <cmath>

BrillianceFilter::BrillianceFilter(float cutoff, float sampleRate) : a(1.0f), b(0.0f), z(0.0f) {
  SetFrequencies(cutoff, sampleRate);
}

void BrillianceFilter::SetFrequencies(float cutoff, float sampleRate) {
  // At cutoff 900 and rate 44100, b is about -0.88 and a about 0.12.
  b = static_cast<float>(-std::exp(-6.2831853071796 * cutoff / sampleRate));
  a = 1.0f + b;
}

void BrillianceFilter::Process(const float* input, float** outputs, int frames) {
  float* const left = outputs[0];
  float* const right = outputs[1];
  float state = z;
  for (int i = 0; i < frames; ++i) {
    const float y = input[i] * a - b * state;
    left[i] = y;
    state = std::fabs(y) > 1e-10f ? y : 0.0f;
    right[i] = y;
  }
  z = state;
}

#pragma once

#include <cmath>

// Pole rule of the one-pole filters: c = -exp(-2*pi*f/sr), a = 1 + c;
// corners above 10 kHz have their pole scaled by 44100/sr.
inline void onePoleCoefficients(float cutoff, float sampleRate, float& a, float& c) {
  c = static_cast<float>(-std::exp(static_cast<double>(cutoff) * (-6.2831853071796) /
                                   static_cast<double>(sampleRate)));
  if (cutoff > 10000.0f) c = c * (44100.0f / sampleRate);
  a = 1.0f + c;
}

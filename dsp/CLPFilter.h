#pragma once

#include <cmath>

// One-pole low-pass with a double-precision state. Instead of an offset, the
// state is set to zero once its magnitude falls below 1e-10.
class CLPFilter {
 public:
  CLPFilter(float cutoff, float sampleRate);
  ~CLPFilter() = default;
  CLPFilter(const CLPFilter&) = delete;
  CLPFilter& operator=(const CLPFilter&) = delete;

  // Recomputes the coefficients and keeps the state.
  void SetFrequencies(float cutoff, float sampleRate);

  double LP_filter(double x) {
    y = static_cast<double>(a) * x - static_cast<double>(c) * y;
    if (std::fabs(y) < 1e-10) y = 0.0;
    return y;
  }

  float a;   // gain, 1 + c
  float c;   // pole coefficient, -exp(-2*pi*f/sr)
  double y;  // state
};

#pragma once

// Measurements of rendered sound shared by the instrument tests.

#include <cmath>
#include <cstddef>
#include <vector>

namespace qnl::test {

// Frequency of a near-sine signal in Hz from its upward zero crossings
// (interpolated), over the samples from `from` on; 0 with fewer than two.
inline double frequency(const std::vector<float>& x, double rate, std::size_t from = 0) {
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (std::size_t i = from + 1; i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      const double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0.0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}

// How far `measured` lies from `expected`, in cents.
inline double cents(double measured, double expected) {
  return 1200.0 * std::log2(measured / expected);
}

}  // namespace qnl::test

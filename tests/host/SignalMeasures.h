#pragma once

// Measurements of rendered sound shared by the instrument tests.

#include <cmath>
#include <cstddef>
#include <limits>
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

// Root mean square of the samples from `from` up to `to` (clamped to the
// end); 0 for an empty stretch.
inline double rms(const std::vector<float>& x, std::size_t from = 0,
                  std::size_t to = std::numeric_limits<std::size_t>::max()) {
  if (to > x.size()) to = x.size();
  if (from >= to) return 0.0;
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

inline bool allFinite(const std::vector<float>& x) {
  for (float v : x)
    if (!std::isfinite(v)) return false;
  return true;
}

// The instruments' equal-tempered note frequency in Hz (note 69 is 440 Hz).
inline double noteHz(int note) {
  return static_cast<double>(8.175798915636872L * std::pow(1.059463094359L, note));
}

}  // namespace qnl::test

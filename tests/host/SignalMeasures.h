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

// The samples x[from, from + count) (clamped to the end) under a Hann window
// of that length, in double precision; all of x by default.
inline std::vector<double> hannWindow(const std::vector<float>& x, std::size_t from = 0,
                                      std::size_t count = std::numeric_limits<std::size_t>::max()) {
  if (from > x.size()) from = x.size();
  if (count > x.size() - from) count = x.size() - from;
  std::vector<double> xw(count);
  for (std::size_t i = 0; i < count; ++i)
    xw[i] =
        x[from + i] * (0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * static_cast<double>(i) /
                                            static_cast<double>(count)));
  return xw;
}

// Power at frequency hz of an already windowed signal (Goertzel).
inline double powerAt(const std::vector<double>& xw, double sampleRate, double hz) {
  const double coeff = 2.0 * std::cos(2.0 * 3.14159265358979323846 * hz / sampleRate);
  double s1 = 0.0, s2 = 0.0;
  for (const double v : xw) {
    const double s0 = v + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coeff * s1 * s2;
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

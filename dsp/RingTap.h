#pragma once

// Reads a delay ring of N doubles (a power of two) d - 1 samples behind its
// newest sample, linearly interpolated; `writeIndex` is the slot after the
// newest sample. Indices wrap with the ring's mask, so any d stays inside.
template <int N>
inline double ringTap(const double (&ring)[N], int writeIndex, double d) {
  static_assert(N > 0 && (N & (N - 1)) == 0, "the ring's size is a power of two");
  const int t = static_cast<int>(d);
  const double f = d - t;
  const double a = ring[(writeIndex - t) & (N - 1)];
  const double b = ring[(writeIndex - t - 1) & (N - 1)];
  return b + (a - b) * (1.0 - f);
}

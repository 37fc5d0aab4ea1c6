#pragma once

// Stateless output amplifier: gain and offset, hard clipped to +-1.
class CVCA {
 public:
  CVCA() = default;
  ~CVCA() = default;
  CVCA(const CVCA&) = delete;
  CVCA& operator=(const CVCA&) = delete;

  void Init() {}

  // clamp(gain * a + b, -1, 1); a NaN gives 0.
  double VCA(double a, double b, float gain) const {
    const double v = static_cast<double>(gain) * a + b;
    if (v > 1.0) return 1.0;
    if (v < -1.0) return -1.0;
    if (v != v) return 0.0;
    return v;
  }
};

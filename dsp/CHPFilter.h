#pragma once

// One-pole high-pass: the input minus its one-pole low-passed part. The
// low-pass recursion carries the anti-denormal offset vsa, so a silent input
// leaves the state at vsa/a rather than decaying into denormals.
class CHPFilter {
 public:
  CHPFilter(float cutoff, float sampleRate);
  ~CHPFilter() = default;
  CHPFilter(const CHPFilter&) = delete;
  CHPFilter& operator=(const CHPFilter&) = delete;

  // Recomputes the coefficients and clears the state.
  void Init(float cutoff, float sampleRate);
  // Recomputes the coefficients and keeps the state.
  void SetFrequencies(float cutoff, float sampleRate);

  float HP_filter(float x) {
    y = (x * a - c * y) + kVsa;
    return x - y;
  }

  static constexpr float kVsa = 1.0f / 65535.0f;

  float a;  // gain, 1 + c
  float c;  // pole coefficient, -exp(-2*pi*f/sr)
  float y;  // low-pass state
};

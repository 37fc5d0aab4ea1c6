#pragma once

// Length in samples of an envelope stage of `seconds` at `rate`. A stage is
// at least one sample long: zero samples would divide by zero, and less than
// half a sample would make the approach overshoot and grow.
inline float stageSamples(float seconds, float rate) {
  const float n = seconds * rate;
  if (!(n >= 1.0f)) return 1.0f;
  return (n <= 3.0e38f) ? n : 3.0e38f;
}

#pragma once

// One-pole low-pass at the organ's output-section input: one input channel
// filtered into two output channels. States that fall to 1e-10 or below are
// set to zero.
class BrillianceFilter {
 public:
  BrillianceFilter(float cutoff, float sampleRate);
  ~BrillianceFilter() = default;

  // b = -exp(-2 pi f / rate), a = 1 + b.
  void SetFrequencies(float cutoff, float sampleRate);
  // The input may be the first output buffer itself.
  void Process(const float* input, float** outputs, int frames);

  float a;
  float b;
  float z;
};

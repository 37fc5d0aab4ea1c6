#pragma once

// Four-stage ladder low-pass with resonance feedback and a cubic soft clip on
// the last stage. Cutoff (Hz) and resonance come with every sample.
class CVCF {
 public:
  explicit CVCF(float sampleRate);
  ~CVCF() = default;
  CVCF(const CVCF&) = delete;
  CVCF& operator=(const CVCF&) = delete;

  // Stores the rate and clears the states.
  void Init(float sampleRate);
  // Stores the rate and keeps the states.
  void SetSampleRate(float sampleRate);

  float VCF(float x, float cutoff, float resonance);

  static constexpr float kVsa = 1.0f / 65535.0f;

  float y1, y2, y3, y4;             // stage outputs
  float oldx, oldy1, oldy2, oldy3;  // previous stage inputs
  float sr;
  float halfSr;
};

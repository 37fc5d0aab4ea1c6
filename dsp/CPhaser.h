#pragma once

// Phaser: the left input plus a copy of itself delayed by 16 samples swept up
// and down by up to 15 samples with a sine, a moving comb filter. Both
// outputs carry the sum; the right input is not read.
class CPhaser {
 public:
  CPhaser(float rate, float sampleRate);
  ~CPhaser() = default;
  CPhaser(const CPhaser&) = delete;
  CPhaser& operator=(const CPhaser&) = delete;

  // Clears the line and sets the sweep rate; phase, index and depths stay.
  void SetFrequencies(float rate, float sampleRate);
  // 0 to 1, a sweep of 0 to 15 samples; glides over about 2000 samples.
  void SetDepth(float d);

  void Phaser(float** in, float** out, int n);

  static constexpr int kRingSize = 32;
  static constexpr int kRingMask = kRingSize - 1;

  float rate;    // phase increment per sample
  double phase;  // cycles, not wrapped
  float ring[kRingSize];
  int writeIndex;  // slot of the newest sample
  float depthTarget;
  float depth;
  float sampleRate;
};

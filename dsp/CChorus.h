#pragma once

// Stereo chorus on a 256-sample delay line fed by the left input. Each output
// mixes the dry signal, attenuated as the depth rises, with two modulated
// taps (near 200 and near 150 samples), swept by the sine and cosine of one
// phase and of one and a half times that phase.
class CChorus {
 public:
  CChorus(float rate, float sampleRate);
  ~CChorus() = default;
  CChorus(const CChorus&) = delete;
  CChorus& operator=(const CChorus&) = delete;

  // Clears the line and sets the sweep rate; phase, index and depths stay.
  void SetFrequencies(float rate, float sampleRate);
  // 0 to 1; glides over about 2000 samples.
  void SetDepth(float d);

  void Chorus(float** in, float** out, int n);

  static constexpr int kRingSize = 256;
  static constexpr int kRingMask = kRingSize - 1;

  float rate;    // phase increment per sample
  double phase;  // cycles, not wrapped
  double ring[kRingSize];
  int writeIndex;
  double depthTarget;
  double depth;  // smoothed depth in use
  float sampleRate;

 private:
  double tap(double d) const;
};

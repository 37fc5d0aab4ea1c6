#pragma once

// Vibrato / chorus on a 32-sample delay line swept by a sine. In vibrato mode
// both outputs carry the swept tap; in chorus mode each output mixes the dry
// input with its own tap (sine on the left, cosine on the right). Only the
// left input channel is read; the outputs may be the input buffers.
class CVibrato {
 public:
  CVibrato(float rate, float sampleRate);
  ~CVibrato() = default;
  CVibrato(const CVibrato&) = delete;
  CVibrato& operator=(const CVibrato&) = delete;

  // Clears the line and sets the sweep rate; phase, index and depth stay.
  void SetFrequencies(float rate, float sampleRate);
  // Depth in delay samples (the organ uses 0 to 0.6); glides over ~2000 samples.
  void SetDepth(float depth);
  void SetVibratoChorusSw(bool chorus);

  void Vibrato(float** in, float** out, int n);

  static constexpr int kRingSize = 32;
  static constexpr int kRingMask = kRingSize - 1;

  float rate;    // phase increment per sample
  double phase;  // cycles, not wrapped
  double ring[kRingSize];
  int writeIndex;  // next slot to write
  float depthTarget;
  float depth;  // smoothed depth in use
  float sampleRate;
  bool chorusSw;

 private:
  double tap(double d) const;
};

#pragma once

// Feedback delay with a variable length, in three block forms: stereo, mono
// in with stereo out, and mono. The owner sets depth, feedback and rate
// before the first block (until then the delay is silent and one sample long).
class CDelay {
 public:
  explicit CDelay(float maximum);  // maximum delay in samples
  ~CDelay();
  CDelay(const CDelay&) = delete;
  CDelay& operator=(const CDelay&) = delete;

  // Grows the rings when size exceeds the maximum; always clears them.
  void SetFrequencies(float size);
  // 0 gives the longest delay (maximum - 1 samples), 1 a delay of one sample.
  void SetRate(float r);
  void SetDepth(float d) { depth = d; }
  void SetFeedback(float f) { feedback = f; }
  void ClearBuffer();

  void Delay(float** in, float** out, int n);
  void Delay(float* in, float** out, int n);
  void Delay(float* in, float* out, int n);

  // Ring values this small are stored as zero, so a dying tail reaches
  // silence instead of crawling through the denormal range.
  static constexpr float kFlush = 1e-10f;

  float* leftRing;
  float* rightRing;
  float depth;
  float feedback;
  int maxLength;
  int length;
  int position;
  float size;

 private:
  static float flush(float v) { return (v < kFlush && v > -kFlush) ? 0.0f : v; }
  void advance() {
    if (++position >= length) position = 0;
  }
};

#pragma once

// Low-frequency oscillator with an initial delay and a fade-in of the same
// length. The caller's restart flag restarts it at a quarter period; the LFO
// sets the flag at the end of every period and never clears it.
class CLFO {
 public:
  explicit CLFO(float sampleRate);
  ~CLFO() = default;
  CLFO(const CLFO&) = delete;
  CLFO& operator=(const CLFO&) = delete;

  void Init(float sampleRate);
  void SetRate(float period);       // period in seconds
  void SetInitialDly(float delay);  // delay in seconds
  void SetSampleRate(float sampleRate);
  void UpdateInternal();
  void reset();

  // shape 0 cosine, 1 triangle, 2 fade factor (a square in the KestrinVst build).
  double LFO(unsigned char shape, bool* restart);

  float sampleRate;
  float inversePeriod;
  float slope;
  double angularStep;
  float period;
  float delay;
  float periodSamples;
  float delaySamples;
  float phase;
  float delayCounter;
  float fadeCounter;
  float fade;
};

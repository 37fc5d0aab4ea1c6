#pragma once

// One formant: a resonant two-pole low-pass fed through a one-pole high-pass.
class CResonator {
 public:
  CResonator(float centre, float highPass, float resonance, float sampleRate);
  ~CResonator() = default;
  CResonator(const CResonator&) = delete;
  CResonator& operator=(const CResonator&) = delete;

  // Recomputes the coefficients and clears the states.
  void Init(float centre, float highPass, float resonance, float sampleRate);
  // Recomputes the coefficients and keeps the states.
  void SetFrequencies(float centre, float highPass, float resonance, float sampleRate);

  float Resonator(float x);

  static constexpr float kVsa = 1.0f / 65535.0f;

  float f;    // 2*sin(pi*centre/sr)
  float fb;   // resonance + resonance/(1 - f)
  float hpA;  // 1 + hpC
  float hpC;  // -exp(-2*pi*highPass/sr)
  float buf0;
  float buf1;
  float hpY;
};

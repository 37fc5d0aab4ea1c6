#include "CResonator.h"

#include <cmath>

CResonator::CResonator(float centre, float highPass, float resonance, float sampleRate) {
  Init(centre, highPass, resonance, sampleRate);
}

void CResonator::Init(float centre, float highPass, float resonance, float sampleRate) {
  SetFrequencies(centre, highPass, resonance, sampleRate);
  buf0 = 0.0f;
  buf1 = 0.0f;
  hpY = 0.0f;
}

void CResonator::SetFrequencies(float centre, float highPass, float resonance, float sampleRate) {
  // At a sixth of the sample rate f reaches 1 and the feedback divides by
  // zero; the centre is kept safely below it (low host rates).
  const float maxCentre = sampleRate * (0.9f / 6.0f);
  if (centre > maxCentre) centre = maxCentre;
  if (!(centre > 0.0f)) centre = 0.0f;
  f = static_cast<float>(2.0 * std::sin(static_cast<double>(centre) * 3.1415926535898 /
                                        static_cast<double>(sampleRate)));
  fb = resonance + resonance / (1.0f - f);
  hpC = static_cast<float>(-std::exp(static_cast<double>(highPass) * (-6.2831853071796) /
                                     static_cast<double>(sampleRate)));
  hpA = hpC + 1.0f;
}

float CResonator::Resonator(float x) {
  const float l = (x * hpA - hpC * hpY) + kVsa;
  hpY = l;
  const float h = x - l;
  buf0 = ((h - buf0) + fb * (buf0 - buf1)) * f + buf0;
  buf1 = (buf0 - buf1) * f + buf1;
  return buf1;
}

/*
 * Turns the settings into drive, tone coefficient and gain, then runs each channel through the
 * clip curve and the tone filter. The filter states carry over between blocks.
 */
#include "COverdrive.h"

#include <cmath>

COverdrive::COverdrive(float sampleRate_)
    : drive(0.0f),
      toneInv(0.0f),
      level(0.5f),
      stateL(0.0f),
      stateR(0.0f),
      toneCoeff(1.0f),
      gain(0.0f),
      sampleRate(sampleRate_) {
  setParameter(0, 0.0f);
}

void COverdrive::setParameter(int index, float value) {
  switch (index) {
    case 0:
      drive = value * 5.0f + 0.3f;
      break;
    case 1:
      toneInv = 1.0f - value;
      break;
    case 2:
      level = value;
      break;
    default:
      break;
  }
  // Tone 1 gives a coefficient of 1, which passes the clipped signal unfiltered; tone 0 gives
  // about 0.025, the darkest sound.
  toneCoeff = static_cast<float>(std::pow(10.0, static_cast<double>(toneInv) * -1.6));
  // At level 0.5, drive 0.3 gives a gain of about 1.72 and drive 5.3 about 0.19.
  gain = (level * level * 15.0f) / (4.0f * drive + 1.0f) + 0.02f;
}

void COverdrive::SetFrequencies(float sampleRate_) {
  sampleRate = sampleRate_;
}

void COverdrive::Overdrive(float** in, float** out, int n) {
  float sl = stateL;
  float sr = stateR;
  const float k = toneCoeff;
  for (int i = 0; i < n; ++i) {
    const float yl = clip(drive * in[0][i]);
    const float yr = clip(drive * in[1][i]);
    sl = sl + (yl - sl) * k;
    sr = sr + (yr - sr) * k;
    // Flushing inside the loop keeps long silent blocks out of denormals.
    if (std::fabs(sl) <= 1e-10f) sl = 0.0f;
    if (std::fabs(sr) <= 1e-10f) sr = 0.0f;
    out[0][i] = gain * sl;
    out[1][i] = gain * sr;
  }
  stateL = sl;
  stateR = sr;
}

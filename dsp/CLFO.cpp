#include "CLFO.h"

#include <cmath>

#include "BuildVariant.h"

CLFO::CLFO(float sr) : period(0.0f), delay(0.0f), periodSamples(0.0f), delaySamples(0.0f) {
  Init(sr);
}

void CLFO::Init(float sr) {
  sampleRate = sr;
  phase = 0.0f;
  delayCounter = 0.0f;
  fadeCounter = 0.0f;
  inversePeriod = 0.0f;
  slope = 0.0f;
  angularStep = 0.0;
  fade = 1.0f;
}

void CLFO::SetRate(float p) {
  period = p;
  UpdateInternal();
}

void CLFO::SetInitialDly(float d) {
  delay = d;
  UpdateInternal();
}

void CLFO::SetSampleRate(float sr) {
  sampleRate = sr;
  UpdateInternal();
}

void CLFO::UpdateInternal() {
  periodSamples = period * sampleRate;
  // A period shorter than one sample (or an invalid one) runs as a
  // one-sample period, which keeps the triangle's slope finite.
  if (!(periodSamples >= 1.0f)) periodSamples = 1.0f;
  inversePeriod = 1.0f / periodSamples;
  angularStep = static_cast<double>(inversePeriod + inversePeriod) * 3.1415926535898;
  slope = inversePeriod * 4.0f;
  delaySamples = delay * sampleRate;
}

void CLFO::reset() {
  phase = 0.0f;
  delayCounter = 0.0f;
  fadeCounter = 0.0f;
}

double CLFO::LFO(unsigned char shape, bool* restart) {
  if (*restart) {
    fade = 1.0f;
    phase = 0.25f * periodSamples;
    delayCounter = fadeCounter = delaySamples;
  }
  if (delayCounter > 0.0f) {
    delayCounter -= 1.0f;
    return 0.0;
  }
  if (fadeCounter > 0.0f) {
    fadeCounter -= 1.0f;
    // A delay cleared while the fade is running leaves nothing to divide
    // by: the fade is then complete.
    fade = (delaySamples > 0.0f) ? 1.0f - fadeCounter / delaySamples : 1.0f;
    // A fractional delay leaves the last step below zero, so the fade
    // would settle just above 1: it stops at 1.
    if (fade > 1.0f) fade = 1.0f;
  }
  if (phase >= periodSamples) {
    phase = 0.0f;
    *restart = true;
  } else {
    phase = phase + 1.0f;
  }

  switch (shape) {
    case 0:
      return std::cos(static_cast<double>(phase) * angularStep) * static_cast<double>(fade);
    case 1: {
      const float tri =
          (0.5f * periodSamples > phase) ? phase * slope - 1.0f : 3.0f - phase * slope;
      return static_cast<double>(tri) * static_cast<double>(fade);
    }
    case 2:
      if constexpr (kBuildVariant == BuildVariant::KestrinVst) {
        return (0.5f * periodSamples > phase) ? -static_cast<double>(fade)
                                              : static_cast<double>(fade);
      } else {
        return fade;
      }
    default:
      return 0.0;
  }
}

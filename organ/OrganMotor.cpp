#include "OrganMotor.h"

#include <cmath>

void OrganMotor::process(int frames, float* speedFactor) {
  if (speedFactor == nullptr || frames <= 0) return;
  const float r = sampleRate;
  // The wobble rides on the motor's own speed and is not fed back into it,
  // so it stays as slight at any block length. A factor changed from outside
  // since the last block is taken as the motor's speed.
  float s = *speedFactor == written ? speed : *speedFactor;
  // A speed that is not a number starts again from standstill.
  if (!std::isfinite(s)) s = 0.0f;
  if (on) {
    const double d = 1.0f - s;
    if (d > 1e-10) {
      s = s + static_cast<float>(frames) * static_cast<float>(d) / (r * 0.227f);
    } else {
      s = 1.0f;
    }
  } else {
    if (s > 1e-10) {
      s = s - static_cast<float>(frames) * s / (r * 6.3f);
      // A block longer than the time constant stops the wheels, no further.
      if (s < 0.0f) s = 0.0f;
    } else {
      s = 0.0f;
    }
  }
  speed = s;
  written = static_cast<float>(s * (1.0 + 4.0 * std::sin(6.2831853071796 * phase) / r));
  // Only the fraction of the phase matters; dropping whole cycles keeps it
  // precise however long the organ runs.
  phase = phase + 1.2f * static_cast<float>(frames) / r;
  phase -= std::floor(phase);
  *speedFactor = written;
}

void OrganMotor::setOn(bool value) {
  on = value;
}

void OrganMotor::setSampleRate(float rate) {
  if (rate > 0.0f && std::isfinite(rate)) sampleRate = rate;
  phase = 0.0f;
}

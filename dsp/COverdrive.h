#pragma once

// Stereo overdrive: input gain, an asymmetric soft-clip curve, a one-pole
// tone filter and an output gain that falls as the drive rises. Settings are
// normalised 0 to 1: index 0 drive, 1 tone, 2 level.
class COverdrive {
 public:
  explicit COverdrive(float sampleRate);
  ~COverdrive() = default;
  COverdrive(const COverdrive&) = delete;
  COverdrive& operator=(const COverdrive&) = delete;

  void setParameter(int index, float value);
  void SetFrequencies(float sampleRate);

  void Overdrive(float** in, float** out, int n);

  // The soft-clip curve: linear from -0.02 to 0.3, bending toward -1.27
  // below and toward 1.069 above.
  static float clip(float x) {
    if (x < -0.02f) {
      const float u = x + 0.02f;
      return u / (u * -0.8f + 1.0f) - 0.02f;
    }
    if (x > 0.3f) {
      const float v = x - 0.3f;
      return v / (v * 1.3f + 1.0f) + 0.3f;
    }
    return x;
  }

  float drive;    // input gain, 0.3 to 5.3
  float toneInv;  // 1 - tone setting
  float level;    // level setting
  float stateL;   // tone-filter states
  float stateR;
  float toneCoeff;   // 10^(-1.6 * toneInv)
  float gain;        // output gain
  float sampleRate;  // stored only
};

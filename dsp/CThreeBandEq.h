#pragma once

// Three-band equaliser: two cascades of four one-pole low-pass sections split
// a mono signal into low, mid and high bands, formed against the input
// delayed by three samples, and recombine them with a gain per band. `bass`
// applies the low band's gain only.
//
// The constructor always starts at 44100 Hz; the owner retunes with
// SetFrequencies once the real sample rate is known.
class CThreeBandEq {
 public:
  explicit CThreeBandEq(float unused);
  ~CThreeBandEq() = default;
  CThreeBandEq(const CThreeBandEq&) = delete;
  CThreeBandEq& operator=(const CThreeBandEq&) = delete;

  // Corners above a sixth of the rate (only below 42000 Hz) act as a sixth.
  void SetFrequencies(float sampleRate);
  void set_lowFrew(float v);   // 0 to 1: 200 to 1500 Hz
  void set_highFreq(float v);  // 0 to 1: 1500 to 7000 Hz
  void set_lowGain(float g);   // 0 to 1: gain (0.1 + g) / 0.6
  void set_midGain(float g);
  void set_highGain(float g);

  float do_3band(float x) {
    const float l = lowBand(x);
    highPoles[0] = (x - highPoles[0]) * highCoeff + kVsa + highPoles[0];
    highPoles[1] = (highPoles[0] - highPoles[1]) * highCoeff + highPoles[1];
    highPoles[2] = (highPoles[1] - highPoles[2]) * highCoeff + highPoles[2];
    highPoles[3] = (highPoles[2] - highPoles[3]) * highCoeff + highPoles[3];
    const float h = hist3 - highPoles[3];
    const float m = (hist3 - (l + h)) * midGain;
    shift(x);
    return h * highGain + (l * lowGain + m);
  }

  float bass(float x) {
    const float l = lowBand(x);
    const float y = (hist3 - l) + l * lowGain;
    shift(x);
    return y;
  }

  static constexpr float kVsa = 1.0f / 65535.0f;

  float sampleRate;
  float lowFreq;
  float highFreq;
  float lowCoeff;
  float lowPoles[4];
  float highCoeff;
  float highPoles[4];
  float hist1, hist2, hist3;
  float lowGain, midGain, highGain;

 private:
  float lowBand(float x) {
    lowPoles[0] = lowPoles[0] + ((x - lowPoles[0]) * lowCoeff + kVsa);
    lowPoles[1] = (lowPoles[0] - lowPoles[1]) * lowCoeff + lowPoles[1];
    lowPoles[2] = (lowPoles[1] - lowPoles[2]) * lowCoeff + lowPoles[2];
    lowPoles[3] = (lowPoles[2] - lowPoles[3]) * lowCoeff + lowPoles[3];
    return lowPoles[3];
  }
  void shift(float x) {
    hist3 = hist2;
    hist2 = hist1;
    hist1 = x;
  }
};

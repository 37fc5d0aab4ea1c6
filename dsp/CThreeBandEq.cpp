#include "CThreeBandEq.h"

#include <cmath>

CThreeBandEq::CThreeBandEq(float)
    : sampleRate(44100.0f),
      lowFreq(850.0f),
      highFreq(4250.0f),
      lowCoeff(0.0f),
      lowPoles{},
      highCoeff(0.0f),
      highPoles{},
      hist1(0.0f),
      hist2(0.0f),
      hist3(0.0f),
      lowGain(1.0f),
      midGain(1.0f),
      highGain(1.0f) {
  SetFrequencies(44100.0f);
}

namespace {

// 2 sin(pi f / rate) for a corner f, kept at most a sixth of the rate, where
// the coefficient reaches 1: beyond it each section would gain towards half
// the rate, and the four in a row ring without bound near it (low host
// rates). Every setting stays below the limit from 42000 Hz up.
float coefficient(float corner, float rate) {
  const float limit = rate / 6.0f;
  if (corner > limit) corner = limit;
  return 2.0f * static_cast<float>(std::sin(static_cast<double>(corner / rate) * 3.1415926535898));
}

}  // namespace

void CThreeBandEq::SetFrequencies(float sampleRate_) {
  sampleRate = sampleRate_;
  lowCoeff = coefficient(lowFreq, sampleRate_);
  highCoeff = coefficient(highFreq, sampleRate_);
}

void CThreeBandEq::set_lowFrew(float v) {
  lowFreq = v * 1500.0f + (1.0f - v) * 200.0f;
  SetFrequencies(sampleRate);
}

void CThreeBandEq::set_highFreq(float v) {
  highFreq = v * 7000.0f + (1.0f - v) * 1500.0f;
  SetFrequencies(sampleRate);
}

void CThreeBandEq::set_lowGain(float g) {
  lowGain = (0.1f + g) / 0.6f;
}
void CThreeBandEq::set_midGain(float g) {
  midGain = (0.1f + g) / 0.6f;
}
void CThreeBandEq::set_highGain(float g) {
  highGain = (0.1f + g) / 0.6f;
}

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

void CThreeBandEq::SetFrequencies(float sampleRate_) {
  sampleRate = sampleRate_;
  lowCoeff = 2.0f * static_cast<float>(
                        std::sin(static_cast<double>(lowFreq / sampleRate_) * 3.1415926535898));
  highCoeff = 2.0f * static_cast<float>(
                         std::sin(static_cast<double>(highFreq / sampleRate_) * 3.1415926535898));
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

/*
 * Takes the high-pass gain and pole from onePoleCoefficients; construction goes through Init and
 * so starts with a cleared state.
 */
#include "CHPFilter.h"

#include "OnePoleCoefficients.h"

CHPFilter::CHPFilter(float cutoff, float sampleRate) {
  Init(cutoff, sampleRate);
}

void CHPFilter::Init(float cutoff, float sampleRate) {
  SetFrequencies(cutoff, sampleRate);
  y = 0.0f;
}

void CHPFilter::SetFrequencies(float cutoff, float sampleRate) {
  onePoleCoefficients(cutoff, sampleRate, a, c);
}

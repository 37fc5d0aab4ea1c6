/*
 * Fills a and c; the constructor also zeroes the state, which a retune leaves running.
 */
#include "CLPFilter.h"

#include "OnePoleCoefficients.h"

CLPFilter::CLPFilter(float cutoff, float sampleRate) {
  SetFrequencies(cutoff, sampleRate);
  y = 0.0;
}

void CLPFilter::SetFrequencies(float cutoff, float sampleRate) {
  onePoleCoefficients(cutoff, sampleRate, a, c);
}

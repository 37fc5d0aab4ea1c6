#include "CHPFilter.h"

#include <cmath>

namespace {
// Shared pole rule of the one-pole filters: c = -exp(-2*pi*f/sr); corners
// above 10 kHz have their pole scaled by 44100/sr.
void onePoleCoefficients(float cutoff, float sampleRate, float& a, float& c)
{
    c = static_cast<float>(-std::exp(static_cast<double>(cutoff) * (-6.2831853071796) /
                                     static_cast<double>(sampleRate)));
    if (cutoff > 10000.0f) c = c * (44100.0f / sampleRate);
    a = 1.0f + c;
}
}  // namespace

CHPFilter::CHPFilter(float cutoff, float sampleRate) { Init(cutoff, sampleRate); }

void CHPFilter::Init(float cutoff, float sampleRate)
{
    SetFrequencies(cutoff, sampleRate);
    y = 0.0f;
}

void CHPFilter::SetFrequencies(float cutoff, float sampleRate)
{
    onePoleCoefficients(cutoff, sampleRate, a, c);
}

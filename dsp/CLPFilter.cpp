#include "CLPFilter.h"

#include <cmath>

CLPFilter::CLPFilter(float cutoff, float sampleRate)
{
    SetFrequencies(cutoff, sampleRate);
    y = 0.0;
}

void CLPFilter::SetFrequencies(float cutoff, float sampleRate)
{
    c = static_cast<float>(-std::exp(static_cast<double>(cutoff) * (-6.2831853071796) /
                                     static_cast<double>(sampleRate)));
    if (cutoff > 10000.0f) c = c * (44100.0f / sampleRate);
    a = 1.0f + c;
}

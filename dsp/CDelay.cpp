/*
 * Runs a feedback delay over two rings that share one position and one length. Each Delay form
 * reads the oldest slot, mixes it into the output by depth, stores input plus feedback in that
 * slot and advances. SetRate derives length from the ring size, so growing the rings changes the
 * delay time only at the next SetRate.
 */
#include "CDelay.h"

#include <algorithm>
#include <new>

namespace {
// Rings hold at least one sample so that every read has a slot.
int ringLength(float samples) {
  // The cap is the largest float below 2^31, so the cast fits an int; not a number fails the
  // comparison and gives 1.
  return samples >= 1.0f ? static_cast<int>(std::min(samples, 2147483520.0f)) : 1;
}
}  // namespace

CDelay::CDelay(float maximum)
    : leftRing(nullptr),
      rightRing(nullptr),
      depth(0.0f),
      feedback(0.0f),
      maxLength(ringLength(maximum)),
      length(0),
      position(0),
      size(0.0f) {
  leftRing = new float[maxLength];
  rightRing = new float[maxLength];
  SetFrequencies(maximum);
  ClearBuffer();
}

CDelay::~CDelay() {
  delete[] leftRing;
  delete[] rightRing;
}

void CDelay::SetFrequencies(float size_) {
  size = size_;
  const int wanted = ringLength(size_);
  if (wanted > maxLength) {
    float* l = new (std::nothrow) float[wanted];
    float* r = new (std::nothrow) float[wanted];
    // maxLength describes both rings, so they grow together or not at all.
    if (l && r) {
      delete[] leftRing;
      delete[] rightRing;
      leftRing = l;
      rightRing = r;
      maxLength = wanted;
    } else {  // keep the rings we have
      delete[] l;
      delete[] r;
    }
  }
  ClearBuffer();
}

void CDelay::SetRate(float r) {
  ClearBuffer();
  position = 0;
  // Rates outside 0 to 1 would give lengths outside the rings.
  const float rate = std::clamp(r, 0.0f, 1.0f);
  // With maxLength 1000, a rate of 0.25 gives 0.75 * 999, cut to 749. Rate 1 gives 0, and advance
  // then stays on slot 0, a delay of one sample.
  length = static_cast<int>((1.0f - rate) * static_cast<float>(maxLength - 1));
  length = std::clamp(length, 0, maxLength - 1);
}

void CDelay::ClearBuffer() {
  std::fill(leftRing, leftRing + maxLength, 0.0f);
  std::fill(rightRing, rightRing + maxLength, 0.0f);
}

void CDelay::Delay(float** in, float** out, int n) {
  for (int i = 0; i < n; ++i) {
    // Both inputs are read before an output is written, so the block can be processed in place.
    const float xl = in[0][i];
    const float xr = in[1][i];
    const float rl = leftRing[position];
    const float rr = rightRing[position];
    out[0][i] = rl * depth + xl;
    leftRing[position] = flush(xl + rl * feedback);
    out[1][i] = rr * depth + xr;
    rightRing[position] = flush(xr + rr * feedback);
    advance();
  }
}

void CDelay::Delay(float* in, float** out, int n) {
  for (int i = 0; i < n; ++i) {
    const float x = in[i];
    const float r = leftRing[position];
    const float y = r * depth + x;
    leftRing[position] = flush(x + r * feedback);
    out[0][i] = y;
    out[1][i] = y;
    advance();
  }
}

void CDelay::Delay(float* in, float* out, int n) {
  for (int i = 0; i < n; ++i) {
    const float x = in[i];
    const float r = leftRing[position];
    out[i] = r * depth + x;
    leftRing[position] = flush(x + r * feedback);
    advance();
  }
}

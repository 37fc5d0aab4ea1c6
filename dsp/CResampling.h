#pragma once

#include <memory>

// Reads a sampled waveform at fractional positions: direct sinc summation
// (for building tables), linear interpolation (the per-sample reader) and a
// table-driven sinc. resamplingAll turns n input points into m output points.
class CResampling {
 public:
  explicit CResampling(int taps);
  ~CResampling();
  CResampling(const CResampling&) = delete;
  CResampling& operator=(const CResampling&) = delete;

  float sampleComputeSinc(double pos, int n, const float* in, bool wrap) const;
  void resamplingAll(int nIn, int nOut, const float* in, float* out, bool wrap) const;

  float sampleComputeLinear(double pos, int n, const float* in, bool wrap) const {
    if (!(pos >= 0.0 && pos < static_cast<double>(n))) [[unlikely]]
      return linearOutOfRange(pos, n, in, wrap);
    const int i = static_cast<int>(pos);
    const float frac = static_cast<float>(pos - i);
    if (i + 1 < n) return in[i] + frac * (in[i + 1] - in[i]);
    if (wrap) return in[i] + frac * (in[i + 1 - n] - in[i]);
    return (1.0f - frac) * in[i];
  }

  float sampleComputeSincFast(double pos, int n, const float* in, bool wrap) const;
  float sinc(double t) const;

  static constexpr int kTableSize = 513;  // entries 0..512, centre at 256

  int halfWidth;                   // taps / 2
  std::unique_ptr<float[]> table;  // sinc table, kTableSize + 1 entries (last one 0)

 private:
  float linearOutOfRange(double pos, int n, const float* in, bool wrap) const;
};

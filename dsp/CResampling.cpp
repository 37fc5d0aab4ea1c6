#include "CResampling.h"

#include <cmath>
#include <new>

namespace {
constexpr double kPi = 3.1415926535898;
constexpr float kPiF = 3.1415926535898f;

// Index of a tap: wrapped once into [0, n) when wrap is on; -1 when the tap
// falls outside the input.
inline int tapIndex(int k, int n, bool wrap) {
  if (k < 0) {
    if (!wrap) return -1;
    k += n;
  } else if (k >= n) {
    if (!wrap) return -1;
    k -= n;
  }
  return (k >= 0 && k < n) ? k : -1;
}

// The 2h taps around pos, from in[i0 + h] down to in[i0 - h + 1], summed in
// single precision; term(u, x) weights the sample x at distance u. Positions
// so far outside that no tap can land in the input give 0 straight away.
template <class Term>
float sumTaps(double pos, int n, const float* in, bool wrap, int h, Term term) {
  if (n <= 0 || !(pos > -(static_cast<double>(n) + h + 1) && pos < 2.0 * n + h + 1)) return 0.0f;
  const int i0 = static_cast<int>(pos);
  const double frac = pos - i0;
  float sum = 0.0f;
  for (int j = -h; j < h; ++j) {
    const int k = tapIndex(i0 - j, n, wrap);
    if (k < 0) continue;
    sum += term(j + frac, in[k]);
  }
  return sum;
}
}  // namespace

CResampling::CResampling(int taps)
    : halfWidth(taps / 2), table(new (std::nothrow) float[kTableSize + 1]) {
  // Without a table only the table readers go quiet; the direct sinc and
  // the linear reader do not need it.
  if (!table) return;
  for (int i = 0; i < kTableSize; ++i) {
    if (i == 256) {
      table[i] = 1.0f;
      continue;
    }
    const double x = static_cast<double>(i - 256) * kPi * halfWidth / 256.0;
    const float xf = static_cast<float>(i - 256) * kPiF * static_cast<float>(halfWidth) / 256.0f;
    table[i] = (xf == 0.0f) ? 1.0f : static_cast<float>(std::sin(x)) / xf;
  }
  // The interpolation between the last entry and the one after it reads
  // this guard entry: the sinc is taken as 0 beyond the table.
  table[kTableSize] = 0.0f;
}

CResampling::~CResampling() = default;

float CResampling::sampleComputeSinc(double pos, int n, const float* in, bool wrap) const {
  return sumTaps(pos, n, in, wrap, halfWidth, [](double u, float x) {
    if (u == 0.0) return x;
    const float s = static_cast<float>(std::sin(kPi * u));
    const float d = static_cast<float>(kPi * u);
    return s * x / d;
  });
}

void CResampling::resamplingAll(int nIn, int nOut, const float* in, float* out, bool wrap) const {
  for (int i = 0; i < nOut; ++i) {
    const double pos = static_cast<double>(i) * nIn / nOut;
    out[i] = sampleComputeSinc(pos, nIn, in, wrap);
  }
}

float CResampling::sampleComputeSincFast(double pos, int n, const float* in, bool wrap) const {
  const int h = halfWidth;
  if (!table || h <= 0) return 0.0f;
  const float* t = table.get();
  return sumTaps(pos, n, in, wrap, h, [t, h](double u, float x) {
    const double pt = u * 256.0 / h;
    const int m = static_cast<int>(pt);
    if (m < -256 || m > 256) return 0.0f;
    const float w = t[m + 256] + static_cast<float>(pt - m) * (t[m + 257] - t[m + 256]);
    return w * x;
  });
}

float CResampling::sinc(double t) const {
  if (!table || !(t > -257.0 && t < 257.0)) return 0.0f;
  const int m = static_cast<int>(t);
  if (m < -256 || m > 256) return 0.0f;
  return table[m + 256] + static_cast<float>(t - m) * (table[m + 257] - table[m + 256]);
}

float CResampling::linearOutOfRange(double pos, int n, const float* in, bool wrap) const {
  // Positions outside [0, n): a periodic input is read at the position
  // brought into range, anything else is silent.
  if (n <= 0 || !wrap || !std::isfinite(pos)) return 0.0f;
  double p = std::fmod(pos, static_cast<double>(n));
  if (p < 0.0) p += n;
  if (!(p >= 0.0 && p < static_cast<double>(n))) p = 0.0;
  return sampleComputeLinear(p, n, in, wrap);
}

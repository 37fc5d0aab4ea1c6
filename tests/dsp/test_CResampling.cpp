#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CResampling.h"

namespace {
constexpr double kPi = 3.1415926535898;

std::vector<float> testSignal(int n) {
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i)
    v[i] = static_cast<float>(std::sin(0.37 * i) + 0.25 * std::cos(1.3 * i));
  return v;
}
}  // namespace

TEST(CResampling, HalfWidthDropsTheOddTap) {
  const std::pair<int, int> cases[] = {{31, 15}, {27, 13}, {15, 7}, {7, 3}, {1, 0}, {0, 0}};
  for (auto [taps, half] : cases) EXPECT_EQ(CResampling(taps).halfWidth, half) << taps;
}

TEST(CResampling, TapWindowRunsFromAboveToBelowThePosition) {
  // 31 taps: 30 inputs, from in[i0 + 15] down to in[i0 - 14].
  CResampling rs(31);
  const double pos = 20.5;
  for (int k = 0; k < 64; ++k) {
    std::vector<float> impulse(64, 0.0f);
    impulse[k] = 1.0f;
    const float out = rs.sampleComputeSinc(pos, 64, impulse.data(), false);
    const bool inWindow = k >= 6 && k <= 35;
    if (inWindow) {
      const double x = kPi * (pos - k);
      EXPECT_NEAR(out, std::sin(x) / x, 1e-6) << k;
    } else {
      EXPECT_EQ(out, 0.0f) << k;
    }
  }
}

TEST(CResampling, SincTableAndItsGuardEntry) {
  CResampling rs(31);
  const float* t = rs.table.get();
  EXPECT_EQ(t[256], 1.0f);
  // Entry i holds sinc at (i - 256) * 15 / 256 zero crossings.
  for (int i : {0, 1, 100, 128, 255, 257, 300, 511, 512}) {
    const double x = (i - 256) * kPi * 15 / 256.0;
    EXPECT_NEAR(t[i], std::sin(x) / x, 2e-6) << i;
  }
  EXPECT_NEAR(t[128], 1.0 / (-7.5 * kPi), 1e-6);
  // The entry after the last one is zero, so the interpolation at the very
  // end of the table fades toward it.
  EXPECT_EQ(t[CResampling::kTableSize], 0.0f);
  EXPECT_FLOAT_EQ(rs.sinc(256.5), 0.5f * t[512]);
  EXPECT_FLOAT_EQ(rs.sinc(256.0), t[512]);
  EXPECT_FLOAT_EQ(rs.sinc(0.0), 1.0f);
  EXPECT_FLOAT_EQ(rs.sinc(2.5), t[258] + 0.5f * (t[259] - t[258]));
  EXPECT_EQ(rs.sinc(257.5), 0.0f);
  EXPECT_EQ(rs.sinc(-257.5), 0.0f);
}

TEST(CResampling, IntegralPositionsAndEqualLengthsReproduceTheInput) {
  const std::vector<float> in = testSignal(64);
  for (int taps : {31, 15, 7}) {
    CResampling rs(taps);
    for (int i = 0; i < 64; ++i) {
      EXPECT_NEAR(rs.sampleComputeSinc(i, 64, in.data(), true), in[i], 1e-5) << taps << " @" << i;
      if (i >= taps / 2 && i < 64 - taps / 2) {
        EXPECT_NEAR(rs.sampleComputeSinc(i, 64, in.data(), false), in[i], 1e-5);
      }
    }
    std::vector<float> out(64);
    rs.resamplingAll(64, 64, in.data(), out.data(), true);
    for (int i = 0; i < 64; ++i) EXPECT_NEAR(out[i], in[i], 1e-5);
  }
}

TEST(CResampling, RampToPeriodicTable) {
  const float ramp[4] = {-1.0f, -1.0f / 3.0f, 1.0f / 3.0f, 1.0f};
  CResampling rs(7);
  std::vector<float> out(1024);
  rs.resamplingAll(4, 1024, ramp, out.data(), true);
  for (int m = 0; m < 4; ++m) EXPECT_NEAR(out[256 * m], ramp[m], 1e-6);
  // The jump from +1 back to -1 is spread out: no two neighbours differ by
  // more than a small fraction of it, and the edge rings past +-1.
  float maxStep = 0.0f, peak = 0.0f;
  for (int i = 0; i < 1024; ++i) {
    maxStep = std::max(maxStep, std::fabs(out[(i + 1) & 1023] - out[i]));
    peak = std::max(peak, std::fabs(out[i]));
  }
  EXPECT_LT(maxStep, 0.05f);
  EXPECT_GT(peak, 1.0f);
}

TEST(CResampling, WrapOffDropsTapsWithoutRenormalising) {
  // Near the start of an input, wrap off reads as if the input were
  // preceded by silence: the missing taps count as zero, and the sum is
  // not scaled back up.
  const std::vector<float> in = testSignal(32);
  std::vector<float> padded(64, 0.0f);
  std::copy(in.begin(), in.end(), padded.begin() + 32);
  CResampling rs(15);
  for (double pos : {0.5, 2.25, 3.75}) {
    const float edge = rs.sampleComputeSinc(pos, 32, in.data(), false);
    EXPECT_FLOAT_EQ(edge, rs.sampleComputeSinc(pos + 32, 64, padded.data(), false)) << pos;
    EXPECT_NE(edge, rs.sampleComputeSinc(pos, 32, in.data(), true)) << pos;
  }
  const std::vector<float> ones(32, 1.0f);
  EXPECT_EQ(CResampling(1).sampleComputeSinc(3.25, 32, ones.data(), true), 0.0f);
}

TEST(CResampling, PositionsOutsideTheInput) {
  // With wrap on, a position one length further reads the same taps;
  // positions no tap can reach from the input, or not numbers, give 0.
  const std::vector<float> in = testSignal(32);
  for (int taps : {15, 31}) {
    CResampling rs(taps);
    for (double pos : {7.5, 10.25, 16.0})
      EXPECT_EQ(rs.sampleComputeSinc(pos + 32, 32, in.data(), true),
                rs.sampleComputeSinc(pos, 32, in.data(), true))
          << taps << " @" << pos;
    for (double pos : {1.0e12, -1.0e12, 1.0e300, -1.0e300, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
      for (bool wrap : {false, true}) {
        EXPECT_EQ(rs.sampleComputeSinc(pos, 32, in.data(), wrap), 0.0f) << pos;
        EXPECT_EQ(rs.sampleComputeSincFast(pos, 32, in.data(), wrap), 0.0f) << pos;
      }
    }
  }
}

TEST(CResampling, LinearReader) {
  const float in[4] = {1.0f, 2.0f, 4.0f, 8.0f};
  CResampling rs(27);
  struct Case {
    double pos;
    bool wrap;
    float expect;
  };
  const Case cases[] = {
      {0.0, false, 1.0f},
      {0.5, false, 1.5f},
      {2.25, true, 5.0f},
      {3.5, false, 4.0f},  // fades to zero after the last sample
      {3.5, true, 4.5f},   // leads back to the first
      {3.0, false, 8.0f},
      // Outside the input: a periodic input is read one period on, any
      // other is silent.
      {5.5, true, 3.0f},
      {-0.5, true, 4.5f},
      {4.0, false, 0.0f},
      {-1.0, false, 0.0f},
  };
  for (const Case& k : cases)
    EXPECT_FLOAT_EQ(rs.sampleComputeLinear(k.pos, 4, in, k.wrap), k.expect)
        << k.pos << " " << k.wrap;
}

TEST(CResampling, FastSincFollowsTheDirectSum) {
  const std::vector<float> in = testSignal(64);
  for (int taps : {31, 7}) {
    CResampling rs(taps);
    for (double pos : {0.0, 3.3, 17.75, 40.5, 63.9}) {
      EXPECT_NEAR(rs.sampleComputeSincFast(pos, 64, in.data(), true),
                  rs.sampleComputeSinc(pos, 64, in.data(), true), 0.02)
          << taps << " @" << pos;
    }
  }
}

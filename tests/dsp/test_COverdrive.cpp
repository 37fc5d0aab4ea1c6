#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "COverdrive.h"
#include "SignalTestSupport.h"

using namespace signal_test;

namespace {

// One sample through both channels, outputs separate from the inputs.
std::pair<float, float> once(COverdrive& od, float l, float r) {
  float il = l, ir = r, ol = 0.0f, orr = 0.0f;
  float* in[2] = {&il, &ir};
  float* out[2] = {&ol, &orr};
  od.Overdrive(in, out, 1);
  return {ol, orr};
}

}  // namespace

TEST(COverdrive, SettingsAndDerivedValues) {
  COverdrive od(44100.0f);
  EXPECT_FLOAT_EQ(od.drive, 0.3f);
  EXPECT_FLOAT_EQ(od.level, 0.5f);
  EXPECT_FLOAT_EQ(od.toneCoeff, 1.0f);
  EXPECT_NEAR(od.gain, 15.0 * 0.25 / 2.2 + 0.02, 1e-6);
  EXPECT_NEAR(od.gain, 1.7245, 1e-4);

  od.setParameter(1, 0.0f);
  EXPECT_NEAR(od.toneCoeff, std::pow(10.0, -1.6), 1e-7);
  EXPECT_NEAR(od.toneCoeff, 0.02512, 1e-5);
  od.setParameter(1, 1.0f);
  EXPECT_FLOAT_EQ(od.toneCoeff, 1.0f);

  od.setParameter(0, 1.0f);
  od.setParameter(2, 1.0f);
  EXPECT_FLOAT_EQ(od.drive, 5.3f);
  EXPECT_NEAR(od.gain, 15.0 / 22.2 + 0.02, 1e-6);
  EXPECT_NEAR(od.gain, 0.6957, 1e-4);

  // An unknown index stores nothing but recomputes from what is stored.
  od.toneInv = 0.5f;
  od.level = 0.0f;
  od.setParameter(3, 0.9f);
  EXPECT_FLOAT_EQ(od.drive, 5.3f);
  EXPECT_NEAR(od.toneCoeff, std::pow(10.0, -0.8), 1e-6);
  EXPECT_FLOAT_EQ(od.gain, 0.02f);

  od.SetFrequencies(96000.0f);
  EXPECT_EQ(od.sampleRate, 96000.0f);
}

// With the tone filter open the block output is gain * curve(drive * input).
TEST(COverdrive, TransferCurveAtDriveZero) {
  COverdrive od(44100.0f);  // drive 0.3, gain ~1.7245, tone open
  struct Case {
    float in;
    double curve;
  };
  const Case cases[] = {
      {0.0f, 0.0},
      {0.5f, 0.15},                   // linear region
      {1.0f, 0.3},                    // exactly at the knee: not bent
      {2.0f, 0.3 / 1.39 + 0.3},       // ~0.5158
      {-0.05f, -0.015},               // linear down to -0.02
      {-1.0f, -0.28 / 1.224 - 0.02},  // u = -0.28
  };
  for (const Case& k : cases) {
    const auto [l, r] = once(od, k.in, k.in);
    EXPECT_NEAR(l, od.gain * k.curve, 1e-5) << k.in;
    EXPECT_EQ(l, r);
  }
  EXPECT_NEAR(COverdrive::clip(0.6f), 0.5158, 1e-4);
}

TEST(COverdrive, CurveIsMonotonicSmoothAndAsymmetric) {
  float prev = COverdrive::clip(-200.0f);
  double prevSlope = 0.0;
  for (int k = -20000; k <= 20000; ++k) {
    const float x = k * 0.01f;
    const float y = COverdrive::clip(x);
    ASSERT_GE(y, prev) << x;
    // Slope 1 on both sides of each knee: no kink.
    const double slope = (COverdrive::clip(x + 1e-3f) - y) / 1e-3;
    if (k > -20000) {
      ASSERT_NEAR(slope, prevSlope, 0.05) << x;
    }
    prevSlope = slope;
    prev = y;
  }
  EXPECT_NEAR((COverdrive::clip(0.3f + 1e-3f) - COverdrive::clip(0.3f)) / 1e-3, 1.0, 0.01);
  EXPECT_NEAR((COverdrive::clip(-0.02f) - COverdrive::clip(-0.02f - 1e-3f)) / 1e-3, 1.0, 0.01);
  // Asymptotes: -0.02 - 1/0.8 below, 0.3 + 1/1.3 above.
  EXPECT_NEAR(COverdrive::clip(-1e6f), -1.27, 1e-4);
  EXPECT_NEAR(COverdrive::clip(1e6f), 0.3 + 1.0 / 1.3, 1e-4);
  EXPECT_GT(COverdrive::clip(-1e6f), -1.27f);
  EXPECT_LT(COverdrive::clip(1e6f), 1.07f);
  // Asymmetric: the negative side bends from -0.02 on, so moderate negative
  // peaks are squashed harder, but it saturates further out.
  for (float a : {0.1f, 0.5f, 1.0f, 2.0f}) {
    EXPECT_LT(-COverdrive::clip(-a), COverdrive::clip(a)) << a;
  }
  for (float a : {10.0f, 100.0f}) {
    EXPECT_GT(-COverdrive::clip(-a), COverdrive::clip(a)) << a;
  }
  // So a symmetric sine comes out with a mean offset (even harmonics).
  double mean = 0.0;
  for (int i = 0; i < 1000; ++i)
    mean += COverdrive::clip(static_cast<float>(3.0 * std::sin(i * 0.0062831853)));
  EXPECT_GT(mean / 1000.0, 0.01);
}

TEST(COverdrive, ToneFilterIsOnePoleAndChannelsAreIndependent) {
  COverdrive od(44100.0f);
  od.setParameter(1, 0.0f);  // coefficient ~0.0251
  const float k = od.toneCoeff;
  const int n = 200;
  std::vector<float> l(n, 0.5f), r(n, 0.0f), ol(n), orr(n);
  float* in[2] = {l.data(), r.data()};
  float* out[2] = {ol.data(), orr.data()};
  od.Overdrive(in, out, n);
  for (int i = 0; i < n; ++i) {
    const double expect = od.gain * 0.15 * (1.0 - std::pow(1.0 - k, i + 1));
    ASSERT_NEAR(ol[i], expect, 1e-5) << i;
    ASSERT_EQ(orr[i], 0.0f);
  }
  EXPECT_NEAR(od.stateL, 0.15 * (1.0 - std::pow(1.0 - k, n)), 1e-6);
  EXPECT_EQ(od.stateR, 0.0f);
}

TEST(COverdrive, BlockSizeDoesNotChangeOutput) {
  const int n = 20000;
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = static_cast<float>(2.0 * std::sin(i * 0.03));
    y[i] = static_cast<float>(1.5 * std::cos(i * 0.011));
  }
  auto render = [&](int block, std::vector<float>& ol, std::vector<float>& orr) {
    COverdrive od(44100.0f);
    od.setParameter(0, 0.7f);
    od.setParameter(1, 0.3f);
    od.setParameter(2, 0.8f);
    ol.assign(n, 0.0f);
    orr.assign(n, 0.0f);
    for (int pos = 0; pos < n; pos += block) {
      float* in[2] = {x.data() + pos, y.data() + pos};
      float* out[2] = {ol.data() + pos, orr.data() + pos};
      od.Overdrive(in, out, std::min(block, n - pos));
    }
  };
  std::vector<float> wl, wr, bl, br;
  render(n, wl, wr);
  for (int block : {1, 64, 512, 8192}) {
    render(block, bl, br);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(bl[i], wl[i]) << block << " at " << i;
      ASSERT_EQ(br[i], wr[i]) << block << " at " << i;
    }
  }
}

class COverdriveRates : public ::testing::TestWithParam<float> {};

// Darkest tone: the filter decays slowest, by 2.5 % per sample; long blocks
// of silence must reach exact zero instead of running through denormals
// (after which silence stays exactly zero for the rest of the minute).
TEST_P(COverdriveRates, FiniteAndNormalOverAMinuteOfSilenceAfterABurst) {
  const float sr = GetParam();
  COverdrive od(44100.0f);
  od.SetFrequencies(sr);
  od.setParameter(0, 1.0f);
  od.setParameter(1, 0.0f);
  od.setParameter(2, 1.0f);
  for (BurstThenSilence feed(sr, 60, 8192, 20.0f, 7, RightInput::Negated); feed.next();) {
    od.Overdrive(feed.io(), feed.io(), feed.block());
    ASSERT_EQ(feed.abnormalOutputs(), 0) << "at " << feed.time() << " s";
    if (!feed.inBurst() && od.stateL == 0.0f && od.stateR == 0.0f) break;
  }
  EXPECT_EQ(od.stateL, 0.0f);
  EXPECT_EQ(od.stateR, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Rates, COverdriveRates,
                         ::testing::Values(22050.0f, 44100.0f, 96000.0f, 192000.0f));

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CChorus.h"
#include "SignalTestSupport.h"

using namespace signal_test;

namespace {

Stereo run(CChorus& c, const std::vector<float>& left, int block, float rightValue = 0.0f) {
  return runBlocks(left, std::vector<float>(left.size(), rightValue), block,
                   [&](float** in, float** out, int m) { c.Chorus(in, out, m); });
}

// A slow sawtooth: linear interpolation on it is exact, so an output reveals
// the sum of its two tap delays.
constexpr int kRampPeriod = 8192;
constexpr float kSlope = 1.0f / kRampPeriod;
std::vector<float> ramp(int n) {
  return sawtooth(n, kRampPeriod);
}

}  // namespace

TEST(CChorus, ConstructionAndDepthSetting) {
  CChorus c(6.8f, 44100.0f);
  EXPECT_FLOAT_EQ(c.rate, 6.81f / 44100.0f);
  EXPECT_EQ(c.depth, static_cast<double>(0.001f));
  EXPECT_EQ(c.depthTarget, static_cast<double>(0.001f));

  struct Case {
    float d;
    double target;
  };
  const Case cases[] = {
      {0.5f, static_cast<double>(0.5f + 0.001f)},
      {0.999f, static_cast<double>(0.999f + 0.001f)},
      {1.5f, 1.0},
      {0.0f, static_cast<double>(0.001f)},
      {-2.0f, static_cast<double>(0.001f)},          // a negative setting counts as 0
      {std::nanf(""), static_cast<double>(0.001f)},  // and so does not a number
  };
  for (const Case& k : cases) {
    c.SetDepth(k.d);
    EXPECT_EQ(c.depthTarget, k.target) << k.d;
  }
  EXPECT_NEAR(c.depthTarget, 0.001, 1e-9);
  c.SetDepth(0.999f);
  EXPECT_FLOAT_EQ(static_cast<float>(c.depthTarget), 1.0f);

  // Even at rate 0 the phase moves by 0.01 / sample rate per sample.
  CChorus still(0.0f, 48000.0f);
  run(still, std::vector<float>(1000, 0.0f), 1000);
  EXPECT_NEAR(still.phase, 1000 * 0.01 / 48000.0, 1e-9);
}

TEST(CChorus, FreshChorusIsAlmostDryUntilTheLineFills) {
  CChorus c(6.8f, 44100.0f);
  std::vector<float> x(400);
  for (int i = 0; i < 400; ++i) x[i] = static_cast<float>(std::sin(i * 0.2));
  const Stereo s = run(c, x, 400);
  for (int i = 0; i < 145; ++i) {
    ASSERT_EQ(s.l[i], x[i] / 1.001f) << i;
    ASSERT_EQ(s.r[i], x[i] / 1.001f) << i;
  }
  // Then the taps join, weighted 0.0007.
  double tapPart = 0.0;
  for (int i = 250; i < 400; ++i) tapPart = std::max(tapPart, std::fabs(s.l[i] - x[i] / 1.001));
  EXPECT_GT(tapPart, 2e-4);
  EXPECT_LT(tapPart, 1.5e-3);
}

// At depth 1 the dry part is halved and each tap is weighted 0.7; on a ramp
// the two left taps sum to 350 + 40 (sin th + sin 1.5 th) samples of delay
// and the right ones to 350 + 40 (cos th - cos 1.5 th).
TEST(CChorus, MeasuredTapDelaysFollowTheSweep) {
  const float sr = 44100.0f, rate = 2.0f;
  CChorus c(rate, sr);
  c.SetDepth(1.0f);
  c.depth = 1.0;  // skip the glide
  const int n = 30000;
  const std::vector<float> x = ramp(n);
  const Stereo s = run(c, x, 200);
  double maxSpread = 0.0;
  int checked = 0;
  for (int i = 300; i < n; ++i) {
    if (i % kRampPeriod < 300) continue;  // skip the sawtooth reset
    const double phase = (i + 1) * static_cast<double>(c.rate);
    const double th = kTwoPi * phase, th3 = 1.5 * th;
    // out = x/2 + 0.7 (2x - slope (dA - 1 + dB - 1))
    const double sumL = 2.0 + (1.9 * x[i] - s.l[i]) / (0.7 * kSlope);
    const double sumR = 2.0 + (1.9 * x[i] - s.r[i]) / (0.7 * kSlope);
    ASSERT_NEAR(sumL, 350.0 + 40.0 * (std::sin(th) + std::sin(th3)), 0.05) << i;
    ASSERT_NEAR(sumR, 350.0 + 40.0 * (std::cos(th) - std::cos(th3)), 0.05) << i;
    maxSpread = std::max(maxSpread, std::fabs(sumL - 350.0));
    ++checked;
  }
  EXPECT_GT(checked, 20000);
  EXPECT_GT(maxSpread, 70.0);  // the full 40-sample swing of each tap
}

TEST(CChorus, DepthGlidesOver2000Samples) {
  CChorus c(6.8f, 44100.0f);
  c.SetDepth(1.0f);
  run(c, std::vector<float>(2000, 0.0f), 2000);
  EXPECT_NEAR(c.depth, 1.0 - (1.0 - 0.001) * std::exp(-1.0), 1e-3);
}

TEST(CChorus, RightInputIsNeverRead) {
  CChorus c(6.8f, 44100.0f);
  c.SetDepth(1.0f);
  const Stereo s = run(c, std::vector<float>(3000, 0.0f), 100, 1.0f);
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(s.l[i] == 0.0f && s.r[i] == 0.0f);
}

TEST(CChorus, SetFrequenciesClearsTheLineAndKeepsThePhase) {
  CChorus c(6.8f, 44100.0f);
  c.SetDepth(1.0f);
  c.depth = 1.0;
  run(c, std::vector<float>(3000, 1.0f), 512);
  const double phase = c.phase, depth = c.depth;
  const int w = c.writeIndex;
  c.SetFrequencies(0.5f, 96000.0f);
  EXPECT_FLOAT_EQ(c.rate, 0.51f / 96000.0f);
  EXPECT_EQ(c.phase, phase);
  EXPECT_EQ(c.depth, depth);
  EXPECT_EQ(c.writeIndex, w);
  for (double v : c.ring) ASSERT_EQ(v, 0.0);
  // Until the line refills the taps are silent: only the dry part remains.
  std::vector<float> x(100, 1.0f);
  const Stereo s = run(c, x, 100);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(s.l[i] == 0.5f && s.r[i] == 0.5f) << i;
}

TEST(CChorus, InPlaceAndBlockSizeGiveTheSameOutput) {
  const int n = 20000;
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i)
    x[i] = static_cast<float>(std::sin(i * 0.05) + 0.2 * std::sin(i * 1.3));
  CChorus ref(6.8f, 44100.0f);
  ref.SetDepth(0.8f);
  const Stereo whole = run(ref, x, n);
  for (int block : {1, 64, 512, 8192}) {
    CChorus c(6.8f, 44100.0f);
    c.SetDepth(0.8f);
    std::vector<float> l = x, r(n, 0.0f);
    for (int pos = 0; pos < n; pos += block) {
      float* io[2] = {l.data() + pos, r.data() + pos};
      c.Chorus(io, io, std::min(block, n - pos));
    }
    ASSERT_EQ(l, whole.l) << block;
    ASSERT_EQ(r, whole.r) << block;
  }
}

class CChorusRates : public ::testing::TestWithParam<float> {};

// The line holds only the last 256 inputs, so two seconds of silence cover
// every state it can reach.
TEST_P(CChorusRates, FiniteAndNormalInSilenceAfterABurst) {
  const float sr = GetParam();
  CChorus c(6.8f, 44100.0f);
  c.SetFrequencies(1.21f, sr);
  c.SetDepth(1.0f);
  for (BurstThenSilence feed(sr, 2, 512, 8.0f, 3, RightInput::SameAsLeft); feed.next();) {
    c.Chorus(feed.io(), feed.io(), feed.block());
    ASSERT_EQ(feed.abnormalOutputs(), 0) << "at " << feed.time() << " s";
  }
  for (double v : c.ring) EXPECT_EQ(v, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, CChorusRates,
                         ::testing::Values(22050.0f, 44100.0f, 96000.0f, 192000.0f));

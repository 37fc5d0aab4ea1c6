#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CPhaser.h"
#include "SignalTestSupport.h"

using namespace signal_test;

namespace {

// Both outputs carry the same signal; returns the left one.
std::vector<float> run(CPhaser& p, const std::vector<float>& left, int block,
                       float rightValue = 0.0f) {
  const Stereo s = runBlocks(left, std::vector<float>(left.size(), rightValue), block,
                             [&](float** in, float** out, int m) { p.Phaser(in, out, m); });
  EXPECT_EQ(s.l, s.r);
  return s.l;
}

double peak(const std::vector<float>& y, int from) {
  double m = 0.0;
  for (size_t i = from; i < y.size(); ++i) m = std::max(m, std::fabs(static_cast<double>(y[i])));
  return m;
}

}  // namespace

TEST(CPhaser, ConstructionAndDepthSetting) {
  CPhaser p(0.3f, 44100.0f);
  EXPECT_FLOAT_EQ(p.rate, 0.3f / 44100.0f);
  EXPECT_EQ(p.depth, 0.0f);
  struct Case {
    float d;
    float target;
  };
  for (const Case k : {Case{0.5f, 7.5f}, Case{2.0f, 15.0f}, Case{-1.0f, 0.0f}, Case{1.0f, 15.0f},
                       Case{0.0f, 0.0f}}) {
    p.SetDepth(k.d);
    EXPECT_FLOAT_EQ(p.depthTarget, k.target) << k.d;
  }
  // A setting that is not a number counts as 0 and leaves the glide usable.
  p.SetDepth(std::nanf(""));
  EXPECT_EQ(p.depthTarget, 0.0f);
  run(p, std::vector<float>(100, 0.5f), 100);
  p.SetDepth(0.5f);
  const std::vector<float> y = run(p, std::vector<float>(3000, 0.5f), 256);
  for (float v : y) ASSERT_TRUE(std::isfinite(v));
  EXPECT_GT(p.depth, 1.0f);
}

TEST(CPhaser, DepthZeroIsAStaticCombOf16Samples) {
  CPhaser p(0.3f, 44100.0f);
  const int n = 2000;
  const std::vector<float> x = noiseBlock(n, 1);
  const std::vector<float> y = run(p, x, 128);
  for (int i = 0; i < n; ++i) ASSERT_EQ(y[i], x[i] + (i >= 16 ? x[i - 16] : 0.0f)) << i;
  // A constant input of 1 settles at 2.
  CPhaser q(0.3f, 44100.0f);
  q.SetDepth(1.0f);
  const std::vector<float> c = run(q, std::vector<float>(5000, 1.0f), 512);
  for (int i = 32; i < 5000; ++i) ASSERT_FLOAT_EQ(c[i], 2.0f);
}

// Sweep held still (rate 0) at a chosen phase: the comb's first notch lies
// at sample rate / (2 d) and its first peak at sample rate / d, for d from
// 1 to 31 samples (a fractional d leaves a shallow residue from the linear
// interpolation).
TEST(CPhaser, NotchPositionFollowsTheDelay) {
  const float sr = 44100.0f;
  struct Case {
    float setting;
    double phase;
    double d;
  };
  const Case cases[] = {
      {0.0f, 0.0, 16.0}, {1.0f, 0.25, 31.0}, {0.5f, 0.25, 23.5},
      {1.0f, 0.75, 1.0}, {0.5f, 0.75, 8.5},
  };
  for (const Case& k : cases) {
    auto level = [&](double freq) {
      CPhaser p(0.0f, sr);
      p.SetDepth(k.setting);
      p.depth = p.depthTarget;
      p.phase = k.phase;
      return peak(run(p, sine(4000, freq, sr), 4000), 100);
    };
    const double notch = sr / (2.0 * k.d);
    EXPECT_LT(level(notch), 0.03) << "d " << k.d;
    if (k.d > 2.0) {
      EXPECT_GT(level(sr / k.d), 1.9) << "d " << k.d;
      EXPECT_GT(level(notch * 0.7), 0.8) << "d " << k.d;
    }
  }
}

// Swept: on a ramp the output is 2 x - slope x delay, revealing the delay
// 16 + 15 sin(2 pi rate t), so the first notch sweeps from 711 Hz to the
// top of the band and back once per period.
TEST(CPhaser, NotchSweepsWithTheSine) {
  const float sr = 44100.0f, rate = 1.0f;
  CPhaser p(rate, sr);
  p.SetDepth(1.0f);
  p.depth = 15.0f;
  const int period = 4096, n = 60000;
  const float slope = 1.0f / period;
  const std::vector<float> x = sawtooth(n, period);
  const std::vector<float> y = run(p, x, 256);
  double lowestNotch = 1e9, highestNotch = 0.0;
  for (int i = 40; i < n; ++i) {
    if (i % period < 40) continue;
    const double delay = (2.0 * x[i] - y[i]) / slope;
    const double expect =
        16.0 + 15.0 * std::sin(2.0 * kPi * (i + 1) * (static_cast<double>(rate) / sr));
    ASSERT_NEAR(delay, expect, 2e-3) << i;
    lowestNotch = std::min(lowestNotch, sr / (2.0 * delay));
    highestNotch = std::max(highestNotch, sr / (2.0 * delay));
  }
  EXPECT_NEAR(lowestNotch, 44100.0 / 62.0, 1.0);
  EXPECT_NEAR(highestNotch, 22050.0, 50.0);
}

TEST(CPhaser, RightInputIsNeverRead) {
  CPhaser p(0.3f, 44100.0f);
  p.SetDepth(1.0f);
  const std::vector<float> y = run(p, std::vector<float>(3000, 0.0f), 100, 1.0f);
  for (float v : y) ASSERT_EQ(v, 0.0f);
}

TEST(CPhaser, SetFrequenciesClearsTheLineAndKeepsThePhase) {
  CPhaser p(0.3f, 44100.0f);
  p.SetDepth(0.5f);
  run(p, std::vector<float>(1000, 1.0f), 1000);
  const double phase = p.phase;
  const float depth = p.depth;
  const int w = p.writeIndex;
  p.SetFrequencies(1.21f, 48000.0f);
  EXPECT_FLOAT_EQ(p.rate, 1.21f / 48000.0f);
  EXPECT_EQ(p.phase, phase);
  EXPECT_EQ(p.depth, depth);
  EXPECT_EQ(p.writeIndex, w);
  for (float v : p.ring) ASSERT_EQ(v, 0.0f);
  const std::vector<float> y = run(p, std::vector<float>(40, 1.0f), 40);
  EXPECT_EQ(y[0], 1.0f);  // the taps read zeros until the line has refilled
}

TEST(CPhaser, InPlaceAndBlockSizeGiveTheSameOutput) {
  const int n = 20000;
  std::vector<float> x = sine(n, 440.0, 44100.0);
  CPhaser ref(1.21f, 44100.0f);
  ref.SetDepth(0.9f);
  const std::vector<float> whole = run(ref, x, n);
  for (int block : {1, 64, 512, 8192}) {
    CPhaser p(1.21f, 44100.0f);
    p.SetDepth(0.9f);
    std::vector<float> l = x, r(n, 0.0f);
    for (int pos = 0; pos < n; pos += block) {
      float* io[2] = {l.data() + pos, r.data() + pos};
      p.Phaser(io, io, std::min(block, n - pos));
    }
    ASSERT_EQ(l, whole) << block;
    ASSERT_EQ(r, whole) << block;
  }
}

class CPhaserRates : public ::testing::TestWithParam<float> {};

// The line holds only the last 32 inputs, so two seconds of silence cover
// every state it can reach.
TEST_P(CPhaserRates, FiniteAndNormalInSilenceAfterABurst) {
  const float sr = GetParam();
  CPhaser p(0.3f, 44100.0f);
  p.SetFrequencies(1.21f, sr);
  p.SetDepth(1.0f);
  for (BurstThenSilence feed(sr, 2, 512, 8.0f, 3, RightInput::Silent); feed.next();) {
    p.Phaser(feed.io(), feed.io(), feed.block());
    ASSERT_EQ(feed.abnormalOutputs(), 0) << "at " << feed.time() << " s";
  }
  for (float v : p.ring) EXPECT_EQ(v, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Rates, CPhaserRates,
                         ::testing::Values(22050.0f, 44100.0f, 96000.0f, 192000.0f));

/*
 * Drives CVibrato with known signals and recovers its internal delay from the output, since a ramp
 * turns a delay in samples into a level difference. Most tests go through run, which feeds the
 * left signal and a constant right one in blocks and returns both outputs. The tests also read and
 * set the object's own fields, for example writing depth directly after SetDepth so that the glide
 * is already finished. The remaining cases compare runs with exact equality, or push depth, block
 * size and sample rate to their extremes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CVibrato.h"
#include "SignalTestSupport.h"

using namespace signal_test;

namespace {

// Runs the effect over `left` in blocks of `block` frames; returns both outputs.
Stereo run(CVibrato& v, const std::vector<float>& left, int block, float rightValue = 0.0f) {
  // The right input is a constant unlike the left signal, so any leak from it into the outputs
  // would show.
  return runBlocks(left, std::vector<float>(left.size(), rightValue), block,
                   [&](float** in, float** out, int m) { v.Vibrato(in, out, m); });
}

// A slow sawtooth: linear interpolation on it is exact, so the output
// reveals the instantaneous delay as (ramp - output) / slope.
constexpr int kRampPeriod = 4096;
// One sample of delay lowers the rising ramp by 1/4096, so dividing a level difference by this
// slope gives a delay in samples.
constexpr float kSlope = 1.0f / kRampPeriod;
std::vector<float> ramp(int n) {
  return sawtooth(n, kRampPeriod);
}

}  // namespace

TEST(CVibrato, ConstructionAndRetuning) {
  CVibrato v(6.8f, 44100.0f);
  // The rate is kept in cycles per sample, which is why a new sample rate has to recompute it.
  EXPECT_FLOAT_EQ(v.rate, 6.8f / 44100.0f);
  EXPECT_EQ(v.depth, 0.0f);
  EXPECT_FALSE(v.chorusSw);

  v.SetDepth(0.4f);
  std::vector<float> x(1000, 0.5f);
  run(v, x, 1000);
  const double phase = v.phase;
  const int w = v.writeIndex;
  const float depth = v.depth;
  v.SetFrequencies(6.8f, 96000.0f);
  EXPECT_FLOAT_EQ(v.rate, 6.8f / 96000.0f);
  EXPECT_EQ(v.sampleRate, 96000.0f);
  EXPECT_EQ(v.phase, phase);
  EXPECT_EQ(v.writeIndex, w);
  EXPECT_EQ(v.depth, depth);
  // The 1000 samples of 0.5 had filled the ring, so zeros here show that retuning clears the delay
  // line while phase, write position and depth carry on.
  for (double s : v.ring) EXPECT_EQ(s, 0.0);
}

TEST(CVibrato, DepthZeroPassesLeftInputUnchanged) {
  CVibrato v(6.8f, 44100.0f);
  std::vector<float> x(3000);
  for (int i = 0; i < 3000; ++i) x[i] = static_cast<float>(std::sin(i * 0.05));
  const Stereo s = run(v, x, 256, 0.9f);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(s.l[i], x[i]) << i;
    ASSERT_EQ(s.r[i], x[i]) << i;
  }
}

// One time constant after a step from 0 to 0.4 the depth should be 0.4 * (1 - 1/e), about 0.253.
TEST(CVibrato, DepthGlidesWithTimeConstantOf2000Samples) {
  CVibrato v(6.8f, 44100.0f);
  v.SetDepth(0.4f);
  run(v, std::vector<float>(2000, 0.0f), 2000);
  EXPECT_NEAR(v.depth, 0.4 * (1.0 - std::exp(-1.0)), 2e-3);
}

// Vibrato mode: while the sweep is at or above the newest sample the output
// is the input delayed by depth * sin(2 pi rate t) samples.
TEST(CVibrato, MeasuredDelayFollowsSineSweep) {
  const float sr = 44100.0f, rate = 6.8f, depth = 0.6f;
  CVibrato v(rate, sr);
  // The target must be set as well as the depth, or the glide would pull the depth back towards 0
  // during the run.
  v.SetDepth(depth);
  v.depth = depth;  // skip the glide
  const int n = 20000;
  const std::vector<float> x = ramp(n);
  const Stereo s = run(v, x, 128);
  double maxDelay = 0.0;
  int checked = 0;
  for (int i = 64; i < n; ++i) {
    if (i % kRampPeriod < 64) continue;  // skip the sawtooth reset
    // The factor i + 1 reflects that the phase advances before the tap is read, so the first
    // sample already uses one step of the sweep.
    const double sweep = std::sin(kTwoPi * (i + 1) * (static_cast<double>(rate) / sr));
    if (sweep < 0.0) continue;  // below the newest sample the tap blends in the oldest slot
    const double delay = (x[i] - s.l[i]) / kSlope;
    ASSERT_NEAR(delay, depth * sweep, 2e-3) << i;
    EXPECT_EQ(s.r[i], s.l[i]);
    maxDelay = std::max(maxDelay, delay);
    ++checked;
  }
  // One sweep lasts 44100 / 6.8, about 6485 samples, and half of it is skipped as negative; the
  // count makes sure the skips have not emptied the test.
  EXPECT_GT(checked, 8000);
  EXPECT_NEAR(maxDelay, depth, 2e-3);
}

// Below the newest sample (negative sine) the sweep value d < 1 reads the
// newest sample with weight d and the one 31 samples older with weight 1 - d.
TEST(CVibrato, NegativeSweepBlendsNewestAndOldestSlot) {
  const float sr = 44100.0f, rate = 6.8f, depth = 0.6f;
  CVibrato v(rate, sr);
  v.SetDepth(depth);
  v.depth = depth;
  const int n = 5000;
  const std::vector<float> x = ramp(n);
  const Stereo s = run(v, x, n);
  // Starting at 40 keeps x[i - 31] inside the input and past the initial zeros of the ring.
  for (int i = 40; i < n; ++i) {
    const double d = std::sin(kTwoPi * (i + 1) * (static_cast<double>(rate) / sr)) * depth + 1.0;
    if (d >= 1.0) continue;
    // At the bottom of the sweep d = 1 - 0.6 = 0.4, so the output is 0.4 of the newest sample plus
    // 0.6 of the one 31 back. The expectation is built from x itself, so the sawtooth reset needs
    // no skipping.
    const double expect = x[i] * d + x[i - 31] * (1.0 - d);
    ASSERT_NEAR(s.l[i], expect, 1e-5) << i;
  }
}

TEST(CVibrato, ChorusModeSweepsLeftWithSineRightWithCosine) {
  const float sr = 44100.0f, rate = 6.8f, depth = 0.2f;
  CVibrato v(rate, sr);
  v.SetDepth(depth);
  v.depth = depth;
  v.SetVibratoChorusSw(true);
  const int n = 12000;
  const std::vector<float> x = ramp(n);
  const Stereo s = run(v, x, 333);
  int differ = 0;
  for (int i = 64; i < n; ++i) {
    if (i % kRampPeriod < 64) continue;
    const double th = kTwoPi * (i + 1) * (static_cast<double>(rate) / sr);
    // Chorus output is 0.36 * dry + 0.8 * tap; undoing that mix recovers the tap, and from it the
    // delay as in vibrato mode.
    const double dl = (x[i] - (s.l[i] - 0.36 * x[i]) / 0.8) / kSlope;
    const double dr = (x[i] - (s.r[i] - 0.36 * x[i]) / 0.8) / kSlope;
    if (std::sin(th) >= 0.0) {
      ASSERT_NEAR(dl, depth * std::sin(th), 4e-3) << i;
    }
    if (std::cos(th) >= 0.0) {
      ASSERT_NEAR(dr, depth * std::cos(th), 4e-3) << i;
    }
    differ += s.l[i] != s.r[i];
  }
  EXPECT_GT(differ, n / 2);
}

// Active chorus at zero sweep would scale the input by 0.36 + 0.8 = 1.16, so exact equality proves
// the switch alone does not engage it.
TEST(CVibrato, ChorusSwitchNeedsADepthTarget) {
  CVibrato v(6.8f, 44100.0f);
  v.SetVibratoChorusSw(true);  // target 0: still vibrato, i.e. a clean pass-through
  std::vector<float> x(500);
  for (int i = 0; i < 500; ++i) x[i] = static_cast<float>(i % 7) - 3.0f;
  const Stereo s = run(v, x, 500);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(s.l[i], x[i]);
}

TEST(CVibrato, RightInputIsNeverRead) {
  CVibrato v(6.8f, 44100.0f);
  v.SetDepth(0.6f);
  const Stereo s = run(v, std::vector<float>(4000, 0.0f), 100, 1.0f);
  for (int i = 0; i < 4000; ++i) {
    ASSERT_EQ(s.l[i], 0.0f);
    ASSERT_EQ(s.r[i], 0.0f);
  }
}

TEST(CVibrato, InPlaceProcessingMatchesSeparateBuffers) {
  const int n = 3000;
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) x[i] = static_cast<float>(std::sin(i * 0.1));
  for (bool chorus : {false, true}) {
    CVibrato a(6.8f, 44100.0f), b(6.8f, 44100.0f);
    for (CVibrato* v : {&a, &b}) {
      v->SetDepth(0.6f);
      v->SetVibratoChorusSw(chorus);
    }
    const Stereo ref = run(a, x, 256);
    std::vector<float> l = x, r = x;
    for (int pos = 0; pos < n; pos += 256) {
      float* io[2] = {l.data() + pos, r.data() + pos};
      // Input and output are the same buffers, so each sample must be read before its slot is
      // written. The last block is short: 3000 - 2816 = 184 frames.
      b.Vibrato(io, io, std::min(256, n - pos));
    }
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(l[i], ref.l[i]) << i;
      ASSERT_EQ(r[i], ref.r[i]) << i;
    }
  }
}

// Exact equality requires the glide, phase and ring to advance per sample and carry over between
// calls. Depth starts at 0, so the glide itself crosses many block borders, and 20000 is no
// multiple of 64, 512 or 8192, which leaves a partial last block.
TEST(CVibrato, BlockSizeDoesNotChangeOutput) {
  const int n = 20000;
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i)
    x[i] = static_cast<float>(std::sin(i * 0.07) + 0.3 * std::sin(i * 0.9));
  for (bool chorus : {false, true}) {
    CVibrato ref(6.8f, 44100.0f);
    ref.SetDepth(0.6f);
    ref.SetVibratoChorusSw(chorus);
    const Stereo whole = run(ref, x, n);
    for (int block : {1, 64, 512, 8192}) {
      CVibrato v(6.8f, 44100.0f);
      v.SetDepth(0.6f);
      v.SetVibratoChorusSw(chorus);
      const Stereo s = run(v, x, block);
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(s.l[i], whole.l[i]) << "block " << block << " at " << i;
        ASSERT_EQ(s.r[i], whole.r[i]) << "block " << block << " at " << i;
      }
    }
  }
}

// Far outside the organ's 0 to 0.6 the reads still wrap inside the ring.
TEST(CVibrato, HugeDepthStaysInsideTheRing) {
  for (float depth : {1.5f, 31.0f, 1e12f, -1e12f}) {
    CVibrato v(6.8f, 44100.0f);
    v.SetDepth(depth);
    EXPECT_LE(std::fabs(v.depthTarget), 32.0f);
    // Jumping to the clamped target applies the full sweep from the first sample.
    v.depth = v.depthTarget;
    std::vector<float> x(3000);
    for (int i = 0; i < 3000; ++i) x[i] = static_cast<float>(std::sin(i * 0.1));
    const Stereo s = run(v, x, 64);
    for (int i = 0; i < 3000; ++i)
      ASSERT_TRUE(std::isfinite(s.l[i]) && std::fabs(s.l[i]) < 100.0f) << depth;
  }
  // A depth that is not a number counts as 0 and leaves the glide usable.
  CVibrato v(6.8f, 44100.0f);
  v.SetDepth(std::nanf(""));
  EXPECT_EQ(v.depthTarget, 0.0f);
  run(v, std::vector<float>(100, 0.5f), 100);
  v.SetDepth(0.4f);
  const Stereo s = run(v, std::vector<float>(3000, 0.5f), 256);
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(std::isfinite(s.l[i]) && std::isfinite(s.r[i])) << i;
  // After 3000 samples the glide should be near 0.4 * (1 - exp(-1.5)), about 0.31; a NaN left in
  // the depth would fail this comparison.
  EXPECT_GT(v.depth, 0.2f);
}

// With zero frames the null channel pointers must not be dereferenced, and depth stays 0 despite
// the 0.6 target because the glide moves only with samples.
TEST(CVibrato, EmptyBlockChangesNothing) {
  CVibrato v(6.8f, 44100.0f);
  v.SetDepth(0.6f);
  float* none[2] = {nullptr, nullptr};
  v.Vibrato(none, none, 0);
  EXPECT_EQ(v.phase, 0.0);
  EXPECT_EQ(v.writeIndex, 0);
  EXPECT_EQ(v.depth, 0.0f);
}

class CVibratoRates : public ::testing::TestWithParam<float> {};

// The line holds only the last 32 inputs, so two seconds of silence cover
// every state it can reach.
TEST_P(CVibratoRates, FiniteAndNormalInSilenceAfterABurst) {
  const float sr = GetParam();
  CVibrato v(6.8f, 44100.0f);
  v.SetFrequencies(6.8f, sr);
  v.SetDepth(0.6f);
  v.SetVibratoChorusSw(true);
  for (BurstThenSilence feed(sr, 2, 512, 8.0f, 1, RightInput::SameAsLeft); feed.next();) {
    // The same buffers serve as input and output, so this also covers in-place use at every rate.
    v.Vibrato(feed.io(), feed.io(), feed.block());
    ASSERT_EQ(feed.abnormalOutputs(), 0) << "at " << feed.time() << " s";
  }
  // Exact zeros are expected because 32 silent samples overwrite every slot of the ring.
  for (double s : v.ring) EXPECT_EQ(s, 0.0);
  EXPECT_NE(std::fpclassify(v.depth), FP_SUBNORMAL);
}

INSTANTIATE_TEST_SUITE_P(Rates, CVibratoRates,
                         ::testing::Values(22050.0f, 44100.0f, 96000.0f, 192000.0f));

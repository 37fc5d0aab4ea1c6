#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CReverb.h"
#include "SignalTestSupport.h"

using namespace signal_test;

namespace {

constexpr bool kSimple = CReverb::kSimpleForm;

// The damped form's size and filter; the organ build has neither.
template <class R>
void setSizeAndFilter(R& rv, float size, float filter) {
  if constexpr (requires {
                  rv.SetSize(size);
                  rv.SetFilter(filter);
                }) {
    rv.SetSize(size);
    rv.SetFilter(filter);
  }
}

// Sets the reverb up as its owner does before the first block.
void prepare(CReverb& rv, float depth, float size = 1.0f, float filter = 1.0f) {
  rv.SetDepth(depth);
  setSizeAndFilter(rv, size, filter);
}

Stereo run(CReverb& rv, const std::vector<float>& l, const std::vector<float>& r, int block) {
  return runBlocks(l, r, block, [&](float** in, float** out, int m) { rv.Reverb(in, out, m); });
}

int firstNonZero(const std::vector<float>& v, int from) {
  for (int i = from; i < static_cast<int>(v.size()); ++i)
    if (v[i] != 0.0f) return i;
  return -1;
}

}  // namespace

// Samples back that each tap reads: tap x scale, rounded up when not whole.
TEST(CReverb, TapTimesStretchWithTheRate) {
  struct Case {
    float sr;
    float scale;
    int left1, right1, fb;
  };
  const Case cases[] = {
      {44100.0f, 1.0f, 1365, 1053, 16350},
      {88200.0f, 2.0f, 2730, 2106, 32700},
      {48000.0f, 48000.0f / 44100.0f, 1486, 1147, 17796},
      {176400.0f, 4.0f, 5460, 4212, 65400},
      {192000.0f, 4.0f, 5460, 4212, 65400},
      {384000.0f, 4.0f, 5460, 4212, 65400},
      {22050.0f, 0.5f, 683, 527, 8175},
  };
  for (const Case& k : cases) {
    CReverb rv(44100.0f);
    rv.SetFrequencies(k.sr);
    EXPECT_FLOAT_EQ(rv.scale, k.scale) << k.sr;
    EXPECT_EQ(65536 - rv.tapOffsets[0], k.left1) << k.sr;
    EXPECT_EQ(65536 - rv.tapOffsets[30], k.right1) << k.sr;
    EXPECT_EQ(65536 - rv.feedbackOffset, k.fb) << k.sr;
    for (int t = 0; t < 30; ++t) {
      EXPECT_EQ(65536 - rv.tapOffsets[t],
                static_cast<int>(std::ceil(CReverb::kLeftTaps[t] * k.scale - 1e-3f)));
      EXPECT_EQ(65536 - rv.tapOffsets[30 + t],
                static_cast<int>(std::ceil(CReverb::kRightTaps[t] * k.scale - 1e-3f)));
    }
  }
}

TEST(CReverb, SettingsMapping) {
  CReverb rv(44100.0f);
  EXPECT_EQ(rv.depth, 0.0f);
  rv.SetDepth(0.0f);
  EXPECT_FLOAT_EQ(rv.depth, kSimple ? 0.0f : 0.04f);
  rv.SetDepth(1.0f);
  EXPECT_FLOAT_EQ(rv.depth, kSimple ? 0.5f : 0.29f);
  if constexpr (kSimple) {
    EXPECT_FLOAT_EQ(rv.feedback, 0.45f);
    EXPECT_FALSE(rv.dampLeft);
    EXPECT_FALSE(rv.dampRight);
  } else {
    setSizeAndFilter(rv, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(rv.feedback, 0.65f);
    EXPECT_FLOAT_EQ(rv.dampLeft->c,
                    static_cast<float>(-std::exp(200.0 * -6.2831853071796 / 44100.0)));
    setSizeAndFilter(rv, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(rv.feedback, 0.05f);
    EXPECT_FLOAT_EQ(rv.dampRight->c,
                    static_cast<float>(-std::exp(7200.0 * -6.2831853071796 / 44100.0)));
  }
}

// Before the owner's first SetFilter the damping is defined: the 5000 Hz the
// filters are built with, kept through a retune.
TEST(CReverb, FilterSettingHasADefinedStartValue) {
  CReverb rv(44100.0f);
  ASSERT_TRUE(std::isfinite(rv.filterSetting));
  EXPECT_NEAR(7000.0f * rv.filterSetting + 200.0f, 5000.0f, 1e-2f);
  if constexpr (!kSimple) {
    rv.SetFrequencies(48000.0f);
    const float c5k = static_cast<float>(-std::exp(5000.0 * -6.2831853071796 / 48000.0));
    EXPECT_NEAR(rv.dampLeft->c, c5k, 1e-6f);
    EXPECT_NEAR(rv.dampRight->c, c5k, 1e-6f);
  }
}

// An impulse on the left alone: dry at once on the left, the first echo on
// the right after 1053 samples and on the left after 1365.
TEST(CReverb, ImpulseTapsAndWeights) {
  for (float sr : {44100.0f, 88200.0f}) {
    CReverb rv(44100.0f);
    rv.SetFrequencies(sr);
    prepare(rv, 1.0f);
    const int n = 6000;
    std::vector<float> l(n, 0.0f), r(n, 0.0f);
    l[0] = 1.0f;
    const Stereo s = run(rv, l, r, 500);
    const int k = static_cast<int>(sr / 44100.0f);
    EXPECT_EQ(s.l[0], 1.0f);
    EXPECT_EQ(firstNonZero(s.r, 0), 1053 * k) << sr;
    EXPECT_EQ(firstNonZero(s.l, 1), 1365 * k) << sr;
    // The first damped output sample is the filter gain times its input.
    const float damp = kSimple ? 1.0f : rv.dampLeft->a;
    EXPECT_NEAR(s.r[1053 * k], damp * rv.depth * 0.1179f, 1e-6f);
    EXPECT_NEAR(s.l[1365 * k], damp * rv.depth * 0.111f, 1e-6f);
  }
}

// Depth setting 0: the organ form is dry; the damped form still mixes in
// reverb at depth 0.04.
TEST(CReverb, DepthSettingZero) {
  CReverb rv(44100.0f);
  prepare(rv, 0.0f);
  const int n = 40000;
  std::vector<float> l(n), r(n);
  unsigned seed = 3;
  for (int i = 0; i < n; ++i) l[i] = noise(seed), r[i] = noise(seed);
  const Stereo s = run(rv, l, r, 512);
  int wet = 0;
  for (int i = 0; i < n; ++i) wet += (s.l[i] != l[i]) + (s.r[i] != r[i]);
  if constexpr (kSimple) {
    EXPECT_EQ(wet, 0);
  } else {
    EXPECT_GT(wet, n);
    for (int i = 0; i < 1053; ++i) ASSERT_TRUE(s.l[i] == l[i] && s.r[i] == r[i]) << i;
  }
}

// After the input stops every feedback period scales the tail by the
// feedback, so the decay time follows from the feedback and its tap time.
TEST(CReverb, DecayTime) {
  struct Case {
    float sr;
    double rt60;
  };
  // Organ form: feedback 0.45; damped form at size 1: feedback 0.65. At
  // 192000 Hz the tap stretch is capped, so the tail is a little shorter.
  const double t44 = kSimple ? 3.207 : 5.940;
  const double t192 = kSimple ? 2.946 : 5.456;
  const Case cases[] = {{44100.0f, t44}, {96000.0f, t44}, {192000.0f, t192}};
  for (const Case& k : cases) {
    CReverb rv(44100.0f);
    rv.SetFrequencies(k.sr);
    prepare(rv, 1.0f, 1.0f, 0.5f);
    const int period = 65536 - rv.feedbackOffset;
    const int burst = static_cast<int>(k.sr / 10);
    const int windows = 8;
    const int n = burst + period * (windows + 2);
    std::vector<float> l(n, 0.0f), r(n, 0.0f);
    unsigned seed = 11;
    for (int i = 0; i < burst; ++i) l[i] = noise(seed), r[i] = noise(seed);
    const Stereo s = run(rv, l, r, 1024);
    std::vector<double> energy(windows, 0.0);
    for (int w = 0; w < windows; ++w)
      for (int i = burst + (w + 2) * period, e = i + period; i < e && i < n; ++i)
        energy[w] += double(s.l[i]) * s.l[i] + double(s.r[i]) * s.r[i];
    const double dbPerPeriod = 10.0 * std::log10(energy[1] / energy[windows - 2]) / (windows - 3);
    const double rt60 = 60.0 / dbPerPeriod * period / k.sr;
    EXPECT_NEAR(rt60, k.rt60, 0.02 * k.rt60) << k.sr;
  }
}

TEST(CReverb, MissingRingPassesInputThrough) {
  CReverb rv(44100.0f);
  prepare(rv, 1.0f);
  rv.ring.reset();  // as after a failed allocation
  rv.ClearBuffer();
  const int n = 3000;
  std::vector<float> l(n), r(n);
  unsigned seed = 5;
  for (int i = 0; i < n; ++i) l[i] = noise(seed), r[i] = noise(seed);
  const Stereo s = run(rv, l, r, 256);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(s.l[i], l[i]);
    ASSERT_EQ(s.r[i], r[i]);
  }
  // In place as well.
  std::vector<float> a = l, b = r;
  float* io[2] = {a.data(), b.data()};
  rv.Reverb(io, io, n);
  EXPECT_EQ(a, l);
  EXPECT_EQ(b, r);
  EXPECT_EQ(rv.writeIndex, 0);
}

TEST(CReverb, ClearBufferSilencesTailRetuneKeepsIt) {
  const int n = 30000;
  std::vector<float> l(n, 0.0f), r(n, 0.0f), zl(n, 0.0f), zr(n, 0.0f);
  unsigned seed = 9;
  for (int i = 0; i < 2000; ++i) l[i] = noise(seed);
  CReverb rv(44100.0f);
  prepare(rv, 1.0f);
  run(rv, l, r, 512);
  rv.SetFrequencies(48000.0f);
  Stereo tail = run(rv, zl, zr, 512);
  EXPECT_GT(std::fabs(tail.l[n - 1000]) + std::fabs(tail.r[n - 1000]), 0.0f);
  rv.ClearBuffer();
  tail = run(rv, zl, zr, 512);
  for (int i = 16500 * 2; i < n; ++i)
    ASSERT_EQ(tail.l[i] + tail.r[i], 0.0f);  // filters settled to 0
  for (int i = 0; i < CReverb::kRingSize; ++i) ASSERT_EQ(rv.ring[i], 0.0f);
}

TEST(CReverb, InPlaceAndBlockSizeGiveTheSameOutput) {
  const int n = 40000;
  std::vector<float> l(n), r(n);
  unsigned seed = 21;
  for (int i = 0; i < n; ++i) l[i] = noise(seed) * (i < 20000), r[i] = noise(seed) * (i < 10000);
  CReverb ref(44100.0f);
  prepare(ref, 0.7f, 0.8f, 0.3f);
  const Stereo whole = run(ref, l, r, n);
  for (int block : {1, 64, 512, 8192}) {
    CReverb rv(44100.0f);
    prepare(rv, 0.7f, 0.8f, 0.3f);
    std::vector<float> a = l, b = r;
    for (int pos = 0; pos < n; pos += block) {
      float* io[2] = {a.data() + pos, b.data() + pos};
      rv.Reverb(io, io, std::min(block, n - pos));
    }
    ASSERT_EQ(a, whole.l) << block;
    ASSERT_EQ(b, whole.r) << block;
  }
}

TEST(CReverb, SingleChannelFormsDoNotProcess) {
  CReverb rv(44100.0f);
  prepare(rv, 1.0f);
  float x[4] = {1, 2, 3, 4}, o1[4] = {9, 9, 9, 9}, o2[4] = {8, 8, 8, 8};
  float* out[2] = {o1, o2};
  rv.Reverb(x, out, 4);
  EXPECT_EQ(o1[0], 9.0f);
  EXPECT_EQ(o2[3], 8.0f);
  EXPECT_EQ(rv.Reverb(0.25, 64), 0.25);
  EXPECT_EQ(rv.writeIndex, 0);
}

class CReverbRates : public ::testing::TestWithParam<float> {};

// A loud burst, then silence: the tail must reach exact zero within a minute
// without passing through denormals on the way (once the ring is all zeros
// nothing can change any more).
TEST_P(CReverbRates, TailFlushesToZeroWithoutDenormals) {
  const float sr = GetParam();
  CReverb rv(44100.0f);
  rv.SetFrequencies(sr);
  prepare(rv, 1.0f, 1.0f, 1.0f);
  long zeroAt = -1;
  for (BurstThenSilence feed(sr, 60, 512, 4.0f, 13, RightInput::OwnNoise);
       zeroAt < 0 && feed.next();) {
    const int w0 = rv.writeIndex;
    rv.Reverb(feed.io(), feed.io(), feed.block());
    int bad = feed.abnormalOutputs();
    for (int i = 0; i < feed.block(); ++i) bad += abnormal(rv.ring[(w0 + i) & CReverb::kRingMask]);
    ASSERT_EQ(bad, 0) << "at " << feed.time() << " s";
    if (!feed.inBurst() && (feed.done() / feed.block()) % 64 == 0) {
      bool silent = true;
      for (int i = 0; i < CReverb::kRingSize && silent; ++i) silent = rv.ring[i] == 0.0f;
      if (silent) zeroAt = feed.done();
    }
  }
  EXPECT_GE(zeroAt, 0) << "tail still running after a minute";
}

INSTANTIATE_TEST_SUITE_P(Rates, CReverbRates,
                         ::testing::Values(22050.0f, 44100.0f, 96000.0f, 192000.0f));

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CThreeBandEq.h"
#include "SignalTestSupport.h"

using namespace signal_test;

namespace {

enum class Band { Low, Mid, High };

// Steady-state gain of the equaliser (or of its bass band) for a sine.
double gainAt(CThreeBandEq& eq, double freq, double sr, bool bassOnly = false) {
  const int n = static_cast<int>(sr / 2);
  double ey = 0.0, ex = 0.0;
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(std::sin(2.0 * kPi * freq * i / sr));
    const float y = bassOnly ? eq.bass(x) : eq.do_3band(x);
    if (i > n / 2) ey += double(y) * y, ex += double(x) * x;
  }
  return std::sqrt(ey / ex);
}

void setGain(CThreeBandEq& eq, Band b, float g) {
  switch (b) {
    case Band::Low:
      eq.set_lowGain(g);
      break;
    case Band::Mid:
      eq.set_midGain(g);
      break;
    case Band::High:
      eq.set_highGain(g);
      break;
  }
}

}  // namespace

TEST(CThreeBandEq, ConstructionAndSetters) {
  CThreeBandEq eq(48000.0f);  // the argument is not used
  EXPECT_EQ(eq.sampleRate, 44100.0f);
  EXPECT_EQ(eq.lowFreq, 850.0f);
  EXPECT_EQ(eq.highFreq, 4250.0f);
  EXPECT_FLOAT_EQ(eq.lowCoeff, static_cast<float>(2.0 * std::sin(kPi * 850.0 / 44100.0)));
  EXPECT_FLOAT_EQ(eq.highCoeff, static_cast<float>(2.0 * std::sin(kPi * 4250.0 / 44100.0)));
  EXPECT_EQ(eq.lowGain, 1.0f);
  EXPECT_EQ(eq.midGain, 1.0f);
  EXPECT_EQ(eq.highGain, 1.0f);

  eq.set_lowGain(0.5f);
  EXPECT_EQ(eq.lowGain, 1.0f);
  eq.set_midGain(0.0f);
  EXPECT_NEAR(eq.midGain, 0.1667f, 1e-4f);
  eq.set_highGain(1.0f);
  EXPECT_NEAR(eq.highGain, 1.8333f, 1e-4f);

  eq.set_lowFrew(0.0f);
  EXPECT_FLOAT_EQ(eq.lowFreq, 200.0f);
  eq.set_lowFrew(1.0f);
  EXPECT_FLOAT_EQ(eq.lowFreq, 1500.0f);
  eq.set_highFreq(0.0f);
  EXPECT_FLOAT_EQ(eq.highFreq, 1500.0f);
  eq.set_highFreq(1.0f);
  EXPECT_FLOAT_EQ(eq.highFreq, 7000.0f);
  EXPECT_FLOAT_EQ(eq.highCoeff, static_cast<float>(2.0 * std::sin(kPi * 7000.0 / 44100.0)));

  eq.SetFrequencies(96000.0f);
  EXPECT_EQ(eq.sampleRate, 96000.0f);
  EXPECT_FLOAT_EQ(eq.lowCoeff, static_cast<float>(2.0 * std::sin(kPi * 1500.0 / 96000.0)));
}

// Unity gains: the three bands add back up to the input three samples late;
// the offsets that vsa leaves in the cascades cancel.
TEST(CThreeBandEq, UnityGainsDelayByThreeSamples) {
  CThreeBandEq eq(44100.0f), bassEq(44100.0f);
  const std::vector<float> x = noiseBlock(5000, 2);
  for (int i = 0; i < 5000; ++i) {
    const float y = eq.do_3band(x[i]);
    const float b = bassEq.bass(x[i]);
    const float expect = i >= 3 ? x[i - 3] : 0.0f;
    ASSERT_NEAR(y, expect, 1e-5f) << i;
    ASSERT_NEAR(b, expect, 1e-5f) << i;
  }
}

// Each band's gain, cut (0 -> 1/6) or boosted (1 -> 11/6), heard at a low,
// a middle and a high test frequency: the band's own frequency follows its
// gain, the others stay near unity.
TEST(CThreeBandEq, GainPerBandAtThreeFrequencies) {
  const double sr = 44100.0;
  const double freqs[3] = {60.0, 2000.0, 15000.0};
  for (Band band : {Band::Low, Band::Mid, Band::High}) {
    const int own = static_cast<int>(band);
    for (float setting : {0.0f, 1.0f}) {
      for (int f = 0; f < 3; ++f) {
        CThreeBandEq eq(44100.0f);
        setGain(eq, band, setting);
        const double g = gainAt(eq, freqs[f], sr);
        if (f == own) {
          if (setting == 0.0f)
            EXPECT_LT(g, 0.3) << own;
          else
            EXPECT_GT(g, 1.7) << own;
        } else {
          EXPECT_NEAR(g, 1.0, 0.15) << own << " at " << freqs[f];
        }
      }
    }
  }
  for (double f : freqs) {
    CThreeBandEq eq(44100.0f);
    EXPECT_NEAR(gainAt(eq, f, sr), 1.0, 1e-3) << f;
  }
}

// The split points follow their setters: a cut low band reaches up to the
// low frequency, a cut high band down to the high frequency.
TEST(CThreeBandEq, SplitFollowsTheFrequencySetters) {
  const double sr = 44100.0;
  auto lowCutAt = [&](float lowSetting, double f) {
    CThreeBandEq eq(44100.0f);
    eq.set_lowFrew(lowSetting);
    eq.set_lowGain(0.0f);
    return gainAt(eq, f, sr);
  };
  auto highCutAt = [&](float highSetting, double f) {
    CThreeBandEq eq(44100.0f);
    eq.set_highFreq(highSetting);
    eq.set_highGain(0.0f);
    return gainAt(eq, f, sr);
  };
  // 200 Hz: below a 1500 Hz split it is cut; at a 200 Hz split it is not.
  EXPECT_LT(lowCutAt(1.0f, 200.0), 0.4);
  EXPECT_GT(lowCutAt(0.0f, 200.0), 0.9);
  // 4000 Hz: above a 1500 Hz split it is cut; below a 7000 Hz split it mostly passes.
  EXPECT_LT(highCutAt(0.0f, 4000.0), 0.3);
  EXPECT_GT(highCutAt(1.0f, 4000.0), 0.7);
}

// The piano's bass control: only the lows move; highs pass three samples late.
TEST(CThreeBandEq, BassBandScalesOnlyTheLows) {
  for (float sr : {44100.0f, 96000.0f}) {
    CThreeBandEq cut(44100.0f), boost(44100.0f);
    cut.SetFrequencies(sr);
    boost.SetFrequencies(sr);
    cut.set_lowGain(0.0f);
    boost.set_lowGain(1.0f);
    EXPECT_LT(gainAt(cut, 60.0, sr, true), 0.3) << sr;
    EXPECT_GT(gainAt(boost, 60.0, sr, true), 1.7) << sr;
    EXPECT_NEAR(gainAt(cut, 12000.0, sr, true), 1.0, 0.01) << sr;
    EXPECT_NEAR(gainAt(boost, 12000.0, sr, true), 1.0, 0.01) << sr;
    for (float p : boost.highPoles) EXPECT_EQ(p, 0.0f);  // the high cascade is untouched
  }
}

TEST(CThreeBandEq, RetuningKeepsTheState) {
  CThreeBandEq eq(44100.0f);
  for (int i = 0; i < 100; ++i) eq.do_3band(0.5f);
  const float p = eq.lowPoles[3], h = eq.hist3;
  eq.SetFrequencies(48000.0f);
  eq.set_lowFrew(0.3f);
  eq.set_highFreq(0.3f);
  EXPECT_EQ(eq.lowPoles[3], p);
  EXPECT_EQ(eq.hist3, h);
}

class CThreeBandEqRates : public ::testing::TestWithParam<float> {};

// vsa keeps the cascades at a small offset instead of letting them decay
// into denormals; once they sit still nothing changes for the rest of the
// minute.
TEST_P(CThreeBandEqRates, FiniteAndNormalOverAMinuteOfSilenceAfterABurst) {
  const float sr = GetParam();
  CThreeBandEq eq(44100.0f), bassEq(44100.0f);
  eq.SetFrequencies(sr);
  bassEq.SetFrequencies(sr);
  eq.set_lowGain(1.0f);
  eq.set_midGain(0.0f);
  eq.set_highGain(1.0f);
  bassEq.set_lowGain(0.0f);
  unsigned seed = 4;
  const long total = static_cast<long>(sr) * 60;
  const long burst = static_cast<long>(sr / 2);
  int bad = 0;
  float lastLow = -1.0f, lastHigh = -1.0f, lastBass = -1.0f;
  for (long i = 0; i < total; ++i) {
    const float x = i < burst ? noise(seed) * 8.0f : 0.0f;
    const float y = eq.do_3band(x), b = bassEq.bass(x);
    bad += abnormal(y) + abnormal(b);
    if (i > burst && i % 4096 == 0) {
      ASSERT_EQ(bad, 0) << "at " << i / sr << " s";
      if (eq.lowPoles[3] == lastLow && eq.highPoles[3] == lastHigh &&
          bassEq.lowPoles[3] == lastBass)
        break;
      lastLow = eq.lowPoles[3], lastHigh = eq.highPoles[3], lastBass = bassEq.lowPoles[3];
    }
  }
  ASSERT_EQ(bad, 0);
  for (float v : eq.lowPoles) EXPECT_NE(std::fpclassify(v), FP_SUBNORMAL);
  for (float v : eq.highPoles) EXPECT_NE(std::fpclassify(v), FP_SUBNORMAL);
  EXPECT_LT(std::fabs(eq.do_3band(0.0f)), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Rates, CThreeBandEqRates,
                         ::testing::Values(22050.0f, 44100.0f, 96000.0f, 192000.0f));

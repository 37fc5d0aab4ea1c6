/*
 * Drives the resonator sample by sample and compares its output and internal coefficients with
 * values worked out by hand. The signal path under test is an input high-pass followed by a
 * two-pole resonant section, so some tests read the filter states directly while others measure
 * gain from outside through sineGain. The formant table supplies realistic settings for the
 * stability tests, which sweep it over low and normal sample rates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CResonator.h"
#include "SignalTestSupport.h"

namespace {
constexpr float kVsa = 1.0f / 65535.0f;
constexpr double kPi = 3.14159265358979323846;

struct Formant {
  float centre, highPass, resonance;
};
// The solo voice's formants.
const Formant kFormants[] = {
    {344, 4680, 0.78f},   {940, 8960, 0.89f},     {1560, 14000, 0.95f}, {400, 4375, 0.78f},
    {1680, 14800, 0.82f}, {2800, 18440, 0.8f},    {1020, 7800, 0.8f},   {700, 4400, 0.11f},
    {150, 220, 0.1f},     {2180, 18000, 0.6875f},
};

// Amplitude gain for a sine, measured peak to peak once settled (the output
// carries the filters' small constant offset).
float sineGain(CResonator& r, float sr, float hz) {
  float hi = -1e9f, lo = 1e9f;
  const int n = static_cast<int>(sr / 2);
  for (int i = 0; i < n; ++i) {
    const float out = r.Resonator(0.01f * static_cast<float>(std::sin(2 * kPi * hz * i / sr)));
    // The first half of the run is left out so the start-up transient can't widen the extremes: at
    // 44100 Hz, 11025 of 22050 samples are skipped.
    if (i > n / 2) {
      hi = std::max(hi, out);
      lo = std::min(lo, out);
    }
  }
  // The input swings 0.02 from peak to peak, and taking the difference cancels any constant
  // offset.
  return (hi - lo) / 0.02f;
}
}  // namespace

TEST(CResonator, CoefficientsOfTheFirstFormant) {
  CResonator r(344.0f, 4680.0f, 0.78f, 44100.0f);
  EXPECT_NEAR(r.f, 0.04900f, 1e-5);
  // Follows from f: 0.78 + 0.78 / (1 - 0.0490) = 1.6002, which is why f must stay below 1.
  EXPECT_NEAR(r.fb, 1.6002f, 1e-4);
  EXPECT_NEAR(r.hpC, -0.5134f, 1e-4);
  EXPECT_FLOAT_EQ(r.hpA, 1.0f + r.hpC);
  EXPECT_EQ(r.buf0, 0.0f);
  EXPECT_EQ(r.buf1, 0.0f);
  EXPECT_EQ(r.hpY, 0.0f);
}

TEST(CResonator, SilenceSettlesAtATinyOffset) {
  CResonator r(344.0f, 4680.0f, 0.78f, 44100.0f);
  float out = 0.0f;
  for (int i = 0; i < 44100 * 120; ++i) {
    out = r.Resonator(0.0f);
    ASSERT_TRUE(std::fpclassify(r.buf0) != FP_SUBNORMAL && std::fpclassify(r.buf1) != FP_SUBNORMAL);
  }
  // With hpA = 1 - 0.5134 = 0.4866 the state rests near 1.526e-5 / 0.4866 = 3.1e-5, and the output
  // is the same value negated.
  EXPECT_NEAR(r.hpY, kVsa / r.hpA, 1e-9);
  EXPECT_LT(out, 0.0f);
  EXPECT_NEAR(out, -kVsa / r.hpA, 1e-7);  // DC passes the two-pole section at unity
}

TEST(CResonator, PeakAtTheCentreGrowsWithResonance) {
  float previous = 0.0f;
  for (float resonance : {0.0f, 0.5f, 0.8f, 0.95f}) {
    CResonator r(1000.0f, 10.0f, resonance, 44100.0f);
    const float centre = sineGain(r, 44100.0f, 1000.0f);
    if (resonance >= 0.8f) {
      CResonator below(1000.0f, 10.0f, resonance, 44100.0f),
          above(1000.0f, 10.0f, resonance, 44100.0f);
      EXPECT_GT(centre, 1.5f * sineGain(below, 44100.0f, 400.0f)) << resonance;
      EXPECT_GT(centre, 4.0f * sineGain(above, 44100.0f, 2500.0f)) << resonance;
    }
    // The first pass compares with 0, so it only asks for a positive gain.
    EXPECT_GT(centre, 1.2f * previous) << resonance;
    previous = centre;
  }
  // The input high-pass takes the bass away.
  CResonator withHp(344.0f, 4680.0f, 0.78f, 44100.0f), withoutHp(344.0f, 10.0f, 0.78f, 44100.0f);
  EXPECT_LT(sineGain(withHp, 44100.0f, 344.0f), 0.1f * sineGain(withoutHp, 44100.0f, 344.0f));
}

TEST(CResonator, SetFrequenciesKeepsTheStatesInitClearsThem) {
  CResonator r(940.0f, 8960.0f, 0.89f, 44100.0f);
  // A square wave of 32 samples per period leaves the states away from zero, so keeping and
  // clearing them can be told apart.
  for (int i = 0; i < 300; ++i) r.Resonator((i & 16) ? 0.5f : -0.5f);
  const float b0 = r.buf0, b1 = r.buf1, hp = r.hpY;
  r.SetFrequencies(940.0f, 8960.0f, 0.89f, 96000.0f);
  EXPECT_EQ(r.buf0, b0);
  EXPECT_EQ(r.buf1, b1);
  EXPECT_EQ(r.hpY, hp);
  EXPECT_NEAR(r.f, 2 * std::sin(kPi * 940 / 96000), 1e-6);
  r.Init(940.0f, 8960.0f, 0.89f, 96000.0f);
  EXPECT_EQ(r.buf0, 0.0f);
  EXPECT_EQ(r.buf1, 0.0f);
  EXPECT_EQ(r.hpY, 0.0f);
}

TEST(CResonator, CentreStaysBelowASixthOfTheRate) {
  // Low host rates put the voice's upper formants at or above sr/6, where
  // f reaches 1 and the feedback divides by zero.
  for (float sr : {8000.0f, 11025.0f, 16000.0f, 16800.0f}) {
    for (const Formant& fm : kFormants) {
      CResonator r(fm.centre, fm.highPass, fm.resonance, sr);
      ASSERT_LT(r.f, 1.0f) << fm.centre << " at " << sr;
      ASSERT_TRUE(std::isfinite(r.fb));
      unsigned seed = 1;
      for (int i = 0; i < 20000; ++i) {
        const float x = signal_test::noise(seed);
        // A NaN fails this comparison too.
        ASSERT_LT(std::fabs(r.Resonator(x)), 1000.0f) << fm.centre << " at " << sr << " @" << i;
      }
    }
  }
  // Centres already below the limit are left alone.
  CResonator r(2800.0f, 18440.0f, 0.8f, 22050.0f);
  // Here sr/6 is 3675 Hz, so 2800 Hz passes unchanged and f is about 0.777.
  EXPECT_FLOAT_EQ(r.f, static_cast<float>(2 * std::sin(2800 * 3.1415926535898 / 22050)));
}

TEST(CResonator, FiniteAtAllRates) {
  for (float sr : {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
    for (const Formant& fm : kFormants) {
      CResonator r(fm.centre, fm.highPass, fm.resonance, sr);
      for (int i = 0; i < 8000; ++i) {
        const float out = r.Resonator((i % 100 < 50) ? 1.0f : -1.0f);
        ASSERT_TRUE(std::isfinite(out) && std::fabs(out) < 1000.0f) << fm.centre << " at " << sr;
      }
    }
  }
}

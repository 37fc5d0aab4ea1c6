#include <gtest/gtest.h>

#include <cmath>

#include "BuildVariant.h"
#include "CLFO.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// An LFO with a period of exactly four samples and no delay.
struct FourSampleLfo : ::testing::Test {
  FourSampleLfo() : lfo(4.0f) {
    lfo.SetRate(1.0f);
    lfo.SetInitialDly(0.0f);
  }
  CLFO lfo;
};
}  // namespace

TEST_F(FourSampleLfo, ACycleLastsOneSampleMoreThanThePeriod) {
  EXPECT_EQ(lfo.periodSamples, 4.0f);
  const float phases[] = {1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1};
  for (float expect : phases) {
    bool restart = false;
    lfo.LFO(1, &restart);
    EXPECT_EQ(lfo.phase, expect);
    EXPECT_EQ(restart, expect == 0.0f);  // reported on the call at phase 0
  }
}

TEST_F(FourSampleLfo, TriangleAndCosineShapes) {
  // Phases 1, 2, 3, 4, 0: the triangle at half a period takes the falling
  // branch (3 - 2 = 1).
  const double triangle[] = {0.0, 1.0, 0.0, -1.0, -1.0};
  for (double expect : triangle) {
    bool restart = false;
    EXPECT_DOUBLE_EQ(lfo.LFO(1, &restart), expect);
  }
  lfo.reset();
  for (int i = 0; i < 5; ++i) {
    bool restart = false;
    const double out = lfo.LFO(0, &restart);
    EXPECT_NEAR(out, std::cos(lfo.phase * 2 * kPi / 4), 1e-6);
  }
  bool restart = false;
  EXPECT_EQ(lfo.LFO(7, &restart), 0.0);
}

TEST_F(FourSampleLfo, RestartLeftSetRestartsEveryCall) {
  lfo.SetInitialDly(0.5f);  // two samples
  bool restart = true;
  EXPECT_EQ(lfo.LFO(1, &restart), 0.0);
  EXPECT_EQ(lfo.phase, 1.0f);  // a quarter period
  EXPECT_EQ(lfo.delayCounter, 1.0f);
  EXPECT_TRUE(restart);  // never cleared by the LFO
  EXPECT_EQ(lfo.LFO(1, &restart), 0.0);
  EXPECT_EQ(lfo.delayCounter, 1.0f);  // reloaded again
  restart = false;
  EXPECT_EQ(lfo.LFO(1, &restart), 0.0);
  EXPECT_EQ(lfo.delayCounter, 0.0f);
  const double first = lfo.LFO(1, &restart);
  EXPECT_EQ(lfo.fade, 0.5f);
  EXPECT_EQ(lfo.phase, 2.0f);
  EXPECT_DOUBLE_EQ(first, 1.0 * 0.5);
}

TEST(CLFO, DelayThenFadeInAfterARestart) {
  // Period 0.2 s and delay 0.5 s at 44100 Hz.
  CLFO lfo(44100.0f);
  lfo.SetRate(0.2f);
  lfo.SetInitialDly(0.5f);
  ASSERT_EQ(lfo.periodSamples, 8820.0f);
  ASSERT_EQ(lfo.delaySamples, 22050.0f);
  bool restart = true;
  for (int i = 0; i < 22050; ++i) {
    ASSERT_EQ(lfo.LFO(1, &restart), 0.0) << i;
    restart = false;
  }
  const double first = lfo.LFO(1, &restart);
  EXPECT_EQ(lfo.phase, 2206.0f);
  EXPECT_NEAR(lfo.fade, 1.0 / 22050.0, 1e-8);
  const float tri = 2206.0f * lfo.slope - 1.0f;
  EXPECT_DOUBLE_EQ(first, static_cast<double>(tri) * lfo.fade);
  // Period ends are reported on the way; the copy keeps them from restarting.
  int periodEnds = 0;
  for (int i = 0; i < 22048; ++i) {
    bool flag = false;
    lfo.LFO(1, &flag);
    periodEnds += flag;
  }
  EXPECT_LT(lfo.fade, 1.0f);
  bool flag = false;
  lfo.LFO(1, &flag);
  EXPECT_EQ(lfo.fade, 1.0f);
  // From phase 2206 the phase returns to 0 after 6615 and 15436 more calls
  // (a cycle of 8821 samples).
  EXPECT_EQ(periodEnds, 2);
}

TEST(CLFO, RestartBeginsAtAQuarterPeriod) {
  CLFO lfo(44100.0f);
  lfo.SetRate(0.25f);
  lfo.SetInitialDly(0.0f);
  bool restart = true;
  const double cosine = lfo.LFO(0, &restart);
  restart = true;
  const double triangle = lfo.LFO(1, &restart);
  // Just past the quarter: the cosine has crossed 0 falling, the triangle rising.
  EXPECT_LT(cosine, 0.0);
  EXPECT_GT(cosine, -0.001);
  EXPECT_GT(triangle, 0.0);
  EXPECT_LT(triangle, 0.001);
}

TEST(CLFO, FadeStopsAtOneForAFractionalDelay) {
  // 10.5 samples of delay: the fade counter ends at -0.5.
  CLFO lfo(1000.0f);
  lfo.SetRate(0.1f);
  lfo.SetInitialDly(0.0105f);
  bool restart = true;
  lfo.LFO(2, &restart);
  restart = false;
  float maxFade = 0.0f;
  for (int i = 0; i < 400; ++i) {
    const double out = lfo.LFO(2, &restart);
    restart = false;
    maxFade = std::max(maxFade, lfo.fade);
    ASSERT_LE(std::fabs(out), 1.0);
  }
  EXPECT_EQ(maxFade, 1.0f);
  EXPECT_EQ(lfo.fade, 1.0f);
}

TEST(CLFO, ShapeTwoPerBuild) {
  CLFO lfo(4.0f);
  lfo.SetRate(1.0f);
  lfo.SetInitialDly(0.0f);
  lfo.fade = 0.25f;
  for (int i = 0; i < 5; ++i) {
    bool restart = false;
    const double out = lfo.LFO(2, &restart);
    if constexpr (kBuildVariant == BuildVariant::KestrinVst) {
      EXPECT_EQ(out, (2.0f > lfo.phase) ? -0.25 : 0.25) << lfo.phase;  // a square
    } else {
      EXPECT_EQ(out, 0.25);  // the fade alone
    }
  }
}

TEST(CLFO, ClearedDelayDuringTheFadeGivesFullFade) {
  CLFO lfo(1000.0f);
  lfo.SetRate(0.1f);
  lfo.SetInitialDly(0.01f);
  bool restart = true;
  for (int i = 0; i < 15; ++i) {
    lfo.LFO(1, &restart);
    restart = false;
  }
  lfo.SetInitialDly(0.0f);  // the fade counter keeps its value
  for (int i = 0; i < 10; ++i) {
    const double out = lfo.LFO(1, &restart);
    ASSERT_TRUE(std::isfinite(out));
  }
  EXPECT_EQ(lfo.fade, 1.0f);
}

TEST(CLFO, InitResetAndRetuning) {
  CLFO lfo(44100.0f);
  lfo.SetRate(0.5f);
  lfo.SetInitialDly(0.1f);
  EXPECT_FLOAT_EQ(lfo.inversePeriod, 1.0f / 22050.0f);
  EXPECT_FLOAT_EQ(lfo.slope, 4.0f / 22050.0f);
  EXPECT_NEAR(lfo.angularStep, 2 * kPi / 22050.0, 1e-11);
  bool restart = true;
  for (int i = 0; i < 5000; ++i) {
    lfo.LFO(1, &restart);
    restart = false;
  }
  const float fade = lfo.fade;
  ASSERT_LT(fade, 1.0f);
  lfo.reset();
  EXPECT_EQ(lfo.phase, 0.0f);
  EXPECT_EQ(lfo.delayCounter, 0.0f);
  EXPECT_EQ(lfo.fadeCounter, 0.0f);
  EXPECT_EQ(lfo.fade, fade);  // kept
  lfo.SetSampleRate(96000.0f);
  EXPECT_EQ(lfo.periodSamples, 48000.0f);
  EXPECT_FLOAT_EQ(lfo.delaySamples, 9600.0f);
  lfo.Init(48000.0f);
  EXPECT_EQ(lfo.sampleRate, 48000.0f);
  EXPECT_EQ(lfo.fade, 1.0f);
  EXPECT_EQ(lfo.inversePeriod, 0.0f);
  EXPECT_EQ(lfo.angularStep, 0.0);
}

TEST(CLFO, FiniteAndBoundedAtAllRates) {
  for (float sr : {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
    CLFO lfo(sr);
    lfo.SetRate(0.13f);
    lfo.SetInitialDly(0.0317f);
    bool restart = true;
    for (int i = 0; i < 40000; ++i) {
      bool flag = restart;
      const double out = lfo.LFO(static_cast<unsigned char>(i % 3), &flag);
      restart = (i % 15000) == 0;
      // The last phase of a cycle may pass the period by up to one sample.
      ASSERT_TRUE(std::isfinite(out) && std::fabs(out) <= 1.0 + 4.0 / lfo.periodSamples)
          << sr << " " << out;
    }
  }
}

TEST(CLFO, PeriodsBelowOneSampleStayBounded) {
  for (float period : {0.0f, 1.0e-5f, -1.0f}) {
    CLFO lfo(44100.0f);
    lfo.SetRate(period);
    lfo.SetInitialDly(0.0f);
    EXPECT_EQ(lfo.periodSamples, 1.0f);
    for (int i = 0; i < 100; ++i) {
      bool restart = (i == 0);
      for (unsigned char shape = 0; shape < 3; ++shape) {
        const double out = lfo.LFO(shape, &restart);
        // The last phase of a cycle may pass the period by up to one sample.
        ASSERT_TRUE(std::isfinite(out) && std::fabs(out) <= 5.0) << period;
      }
    }
  }
}

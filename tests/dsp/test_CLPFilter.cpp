#include <gtest/gtest.h>

#include <cmath>

#include "CLPFilter.h"

TEST(CLPFilter, CoefficientsFollowTheOnePoleRule) {
  struct Case {
    float f, sr;
    float scale;
  };
  const Case cases[] = {
      {1000.0f, 44100.0f, 1.0f},
      {5000.0f, 96000.0f, 1.0f},
      {10000.0f, 48000.0f, 1.0f},  // exactly 10 kHz: not scaled
      {12000.0f, 48000.0f, 44100.0f / 48000.0f},
      {15000.0f, 22050.0f, 2.0f},
  };
  for (const Case& k : cases) {
    CLPFilter lp(k.f, k.sr);
    const float base = static_cast<float>(-std::exp(k.f * -6.2831853071796 / k.sr));
    EXPECT_FLOAT_EQ(lp.c, base * k.scale) << k.f << " Hz at " << k.sr;
    EXPECT_FLOAT_EQ(lp.a, 1.0f + lp.c);
  }
}

TEST(CLPFilter, ImpulseDecaysGeometricallyThenSnapsToZero) {
  CLPFilter lp(1000.0f, 44100.0f);
  const double e = -static_cast<double>(lp.c);
  double expect = lp.a;
  EXPECT_DOUBLE_EQ(lp.LP_filter(1.0), expect);
  int n = 1;
  for (; n < 10000; ++n) {
    const double out = lp.LP_filter(0.0);
    expect *= e;
    if (out == 0.0) break;
    ASSERT_NEAR(out, expect, 1e-12 + 1e-9 * expect);
  }
  // The sample that snapped is the first whose value fell below 1e-10.
  EXPECT_LT(expect, 1e-10);
  EXPECT_GE(expect / e, 1e-10 * (1 - 1e-6));
  EXPECT_EQ(lp.y, 0.0);
  EXPECT_EQ(lp.LP_filter(0.0), 0.0);
}

TEST(CLPFilter, DcGainIsOneAndSetFrequenciesKeepsTheState) {
  CLPFilter lp(500.0f, 44100.0f);
  double out = 0.0;
  for (int i = 0; i < 5000; ++i) out = lp.LP_filter(0.75);
  EXPECT_NEAR(out, 0.75, 1e-5);
  const double y = lp.y;
  lp.SetFrequencies(2000.0f, 48000.0f);
  EXPECT_EQ(lp.y, y);
}

TEST(CLPFilter, LongSilenceAndAllRatesStayClean) {
  for (float sr : {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
    for (float f : {20.0f, 5000.0f, 15000.0f}) {
      CLPFilter lp(f, sr);
      for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(std::isfinite(lp.LP_filter((i & 32) ? 1.0 : -1.0)));
      // Two minutes of silence at the lowest corner never leave a denormal.
      const int silence = (f == 20.0f && sr == 44100.0f) ? 44100 * 120 : static_cast<int>(sr);
      for (int i = 0; i < silence; ++i) {
        lp.LP_filter(0.0);
        ASSERT_NE(std::fpclassify(lp.y), FP_SUBNORMAL);
      }
      EXPECT_EQ(lp.y, 0.0) << f << " Hz at " << sr;
    }
  }
}

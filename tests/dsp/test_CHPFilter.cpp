#include <gtest/gtest.h>

#include <cmath>

#include "CHPFilter.h"

namespace {
// The state keeps -c of itself per sample, so a repeated offset adds up to kVsa / (1 + c), which
// is kVsa / a.
constexpr float kVsa = 1.0f / 65535.0f;
}

TEST(CHPFilter, CoefficientsAt1kHz) {
  CHPFilter hp(1000.0f, 44100.0f);
  EXPECT_NEAR(hp.c, -std::exp(-2.0 * M_PI * 1000.0 / 44100.0), 1e-6);
  EXPECT_NEAR(hp.c, -0.8672, 1e-4);
  EXPECT_NEAR(hp.a, 0.1328, 1e-4);
  EXPECT_FLOAT_EQ(hp.a, 1.0f + hp.c);
}

TEST(CHPFilter, HighCornersAreScaledByRateRatio) {
  struct Case {
    float f, sr;
    bool scaled;
  };
  const Case cases[] = {
      {12000.0f, 48000.0f, true},
      {10000.0f, 48000.0f, false},
      {12000.0f, 44100.0f, true},  // ratio 1
      {500.0f, 96000.0f, false},
  };
  for (const Case& k : cases) {
    CHPFilter hp(k.f, k.sr);
    const float base = static_cast<float>(-std::exp(k.f * -6.2831853071796 / k.sr));
    const float expect = k.scaled ? base * (44100.0f / k.sr) : base;
    EXPECT_FLOAT_EQ(hp.c, expect) << k.f << " Hz at " << k.sr;
  }
  CHPFilter hp(12000.0f, 48000.0f);
  const float base = static_cast<float>(-std::exp(12000.0 * -6.2831853071796 / 48000.0));
  EXPECT_NEAR(hp.c / base, 0.91875f, 1e-6);
}

TEST(CHPFilter, ConstantInputSettlesToNegativeOffset) {
  CHPFilter hp(1000.0f, 44100.0f);
  float out = 0.0f;
  for (int i = 0; i < 20000; ++i) out = hp.HP_filter(1.0f);
  EXPECT_NEAR(out, -kVsa / hp.a, 0.01 * kVsa / hp.a);
  EXPECT_LT(out, 0.0f);
}

TEST(CHPFilter, SilenceKeepsStateAtOffsetInsteadOfDenormals) {
  CHPFilter hp(250.0f, 44100.0f);
  hp.HP_filter(1.0f);
  for (int i = 0; i < 44100 * 120; ++i) {
    hp.HP_filter(0.0f);
    ASSERT_NE(std::fpclassify(hp.y), FP_SUBNORMAL);
  }
  EXPECT_NEAR(hp.y, kVsa / hp.a, 1e-8);
}

TEST(CHPFilter, InitClearsStateSetFrequenciesKeepsIt) {
  CHPFilter hp(1000.0f, 44100.0f);
  for (int i = 0; i < 100; ++i) hp.HP_filter(1.0f);
  const float y = hp.y;
  ASSERT_GT(y, 0.5f);
  hp.SetFrequencies(2000.0f, 48000.0f);
  EXPECT_EQ(hp.y, y);
  hp.Init(2000.0f, 48000.0f);
  EXPECT_EQ(hp.y, 0.0f);
}

TEST(CHPFilter, FiniteAtAllRates) {
  for (float sr : {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
    for (float f : {250.0f, 2000.0f, 15000.0f}) {
      CHPFilter hp(f, sr);
      for (int i = 0; i < 20000; ++i) {
        const float out = hp.HP_filter((i & 64) ? 1.0f : -1.0f);
        ASSERT_TRUE(std::isfinite(out)) << f << " at " << sr;
      }
    }
  }
}

/*
 * Drives the CAR_EG envelope one sample at a time and checks its level, rate and stage counts.
 * With the gate on, a call closes 1/N of the distance to 1; with it off, it loses 1/N of the level
 * unless hold is set. N is the stage time multiplied by the sample rate, so the expected curves
 * are exponentials.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BuildVariant.h"
#include "CAR_EG.h"

TEST(CAR_EG, AttackApproachesOneWithoutReachingIt) {
  CAR_EG e(1000.0f);
  e.setAttack(0.1f);  // 100 samples
  e.setRelease(0.05f);
  // Each step adds 1/100 of what is missing: 1.00/100 = 0.01, then 0.01 + 0.99/100 = 0.0199.
  EXPECT_FLOAT_EQ(e.AR_EG(true, false), 0.01f);
  EXPECT_FLOAT_EQ(e.AR_EG(true, false), 0.0199f);
  float level = 0.0f;
  for (int i = 0; i < 100000; ++i) level = e.AR_EG(true, false);
  EXPECT_LE(level, 1.0f);
  EXPECT_GT(level, 0.999f);
}

TEST(CAR_EG, StageTimingInSamples) {
  for (float sr : {44100.0f, 96000.0f}) {
    CAR_EG e(sr);
    e.setAttack(0.01f);
    e.setRelease(0.2f);
    const int attack = static_cast<int>(0.01f * sr);
    float level = 0.0f;
    for (int i = 0; i < attack; ++i) level = e.AR_EG(true, false);
    EXPECT_NEAR(level, 1.0f - std::exp(-1.0f), 2e-3) << sr;
    for (int i = 0; i < 20 * attack; ++i) level = e.AR_EG(true, false);
    const float top = level;
    const int release = static_cast<int>(0.2f * sr);
    for (int i = 0; i < release; ++i) level = e.AR_EG(false, false);
    EXPECT_NEAR(level, top * std::exp(-1.0f), 2e-3) << sr;
  }
}

TEST(CAR_EG, HoldFreezesAndReleaseSnapsToZero) {
  CAR_EG e(44100.0f);
  e.setAttack(0.001f);
  e.setRelease(0.01f);
  for (int i = 0; i < 1000; ++i) e.AR_EG(true, false);
  const float top = e.level;
  for (int i = 0; i < 500; ++i) EXPECT_EQ(e.AR_EG(false, true), top);
  float level = top;
  int n = 0;
  while (level != 0.0f && n < 100000) {
    level = e.AR_EG(false, false);
    ASSERT_TRUE(level == 0.0f || level >= 0.0001f);
    ++n;
  }
  // Each sample keeps 440/441 of the level.
  EXPECT_NEAR(n, std::log(top / 0.0001) / -std::log1p(-1.0 / 441.0), 1.5);
  for (int i = 0; i < 44100 * 120; ++i) ASSERT_EQ(e.AR_EG(false, false), 0.0f);
}

TEST(CAR_EG, InitKeepsTheCountsSetSampleRateRecomputes) {
  CAR_EG e(44100.0f);
  e.setAttack(0.01f);
  e.setRelease(0.1f);
  for (int i = 0; i < 50; ++i) e.AR_EG(true, false);
  e.Init(96000.0f);
  EXPECT_EQ(e.level, 0.0f);
  EXPECT_EQ(e.sampleRate, 96000.0f);
  EXPECT_EQ(e.attackSamples, 441.0f);
  // Init has already stored 96000, so the counts must be recomputed even though the object holds
  // this rate.
  e.SetSampleRate(96000.0f);
  EXPECT_EQ(e.attackSamples, 960.0f);
  EXPECT_EQ(e.releaseSamples, 9600.0f);
}

TEST(CAR_EG, ResetPerBuild) {
  CAR_EG e(44100.0f);
  e.setAttack(0.01f);
  e.setRelease(0.1f);
  for (int i = 0; i < 50; ++i) e.AR_EG(true, false);
  e.reset();
  // After 50 of 441 attack samples the level is only about 0.11, so 1.0 cannot be a level that was
  // merely kept.
  EXPECT_EQ(e.level, (kBuildVariant == BuildVariant::KestrinVst) ? 1.0f : 0.0f);
}

TEST(CAR_EG, FiniteAtAllRates) {
  for (float sr : {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
    CAR_EG e(sr);
    e.setAttack(0.002f);
    e.setRelease(0.3f);
    // At 192000 Hz the release takes 57600 samples but the gate is off for only 7000, so later
    // attacks start well above zero.
    for (int i = 0; i < 40000; ++i) {
      const float level = e.AR_EG((i % 10000) < 3000, false);
      ASSERT_TRUE(std::isfinite(level) && level >= 0.0f && level <= 1.0f) << sr;
    }
  }
}

TEST(CAR_EG, ZeroTimesStepAtOnce) {
  CAR_EG e(44100.0f);
  e.setAttack(0.0f);
  e.setRelease(0.0f);
  EXPECT_EQ(e.AR_EG(true, false), 1.0f);
  EXPECT_EQ(e.AR_EG(false, false), 0.0f);
}

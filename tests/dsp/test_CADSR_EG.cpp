#include <gtest/gtest.h>

#include <cmath>

#include "BuildVariant.h"
#include "CADSR_EG.h"

namespace {
struct Times {
  float attack, decay, sustain, release, sr;
};

void setTimes(CADSR_EG& e, const Times& t) {
  e.setAttack(t.attack);
  e.setDecay(t.decay);
  e.setSustain(t.sustain);
  e.setRelease(t.release);
  e.setSR(t.sr);
}

// Gate on with a retrigger on the first sample; returns the number of samples
// until the envelope leaves the attack stage.
int attackLength(CADSR_EG& e) {
  int n = 1;
  e.ADSR_EG(true, true, false);
  while (e.stage == CADSR_EG::kAttack && n < 10000000) {
    e.ADSR_EG(true, false, false);
    ++n;
  }
  return n;
}
}  // namespace

TEST(CADSR_EG, AttackIsAStraightLinePastItsTime) {
  CADSR_EG e(44100.0f);
  setTimes(e, {0.01f, 0.1f, 0.5f, 0.2f, 0.0f});
  EXPECT_EQ(e.attackSamples, 441.0f);
  for (int k = 1; k <= 441; ++k) {
    const float level = e.ADSR_EG(true, k == 1, false);
    ASSERT_NEAR(level, k * 0.5f / 441.0f, 1e-5) << k;
  }
  e.reset();
  e.level = 0.0f;
  EXPECT_EQ(attackLength(e), 838);
  EXPECT_NEAR(e.level, 0.9501f, 1e-4);
}

TEST(CADSR_EG, StageTimingInSamples) {
  // Attack: first level above 0.95, i.e. 1.9 attack times. Decay and release:
  // after one stage time about e^-1 of the distance remains.
  for (float sr : {44100.0f, 96000.0f}) {
    CADSR_EG e(sr);
    setTimes(e, {0.01f, 0.1f, 0.5f, 0.2f, 0.0f});
    const int attack = attackLength(e);
    EXPECT_NEAR(attack, 1.9 * 0.01 * sr, 1.5) << sr;
    const float start = e.level;
    const int decaySamples = static_cast<int>(0.1f * sr);
    float level = 0.0f;
    for (int i = 0; i < decaySamples; ++i) level = e.ADSR_EG(true, false, false);
    EXPECT_NEAR(level, 0.5f + (start - 0.5f) * std::exp(-1.0f), 2e-3) << sr;
    for (int i = 0; i < 20 * decaySamples; ++i) level = e.ADSR_EG(true, false, false);
    EXPECT_NEAR(level, 0.5f, 5e-4);  // sustain holds without SR
    EXPECT_EQ(e.stage, CADSR_EG::kDecay);
    const int releaseSamples = static_cast<int>(0.2f * sr);
    for (int i = 0; i < releaseSamples; ++i) level = e.ADSR_EG(false, false, false);
    EXPECT_EQ(e.stage, CADSR_EG::kRelease);
    EXPECT_NEAR(level, 0.5f * std::exp(-1.0f), 2e-3) << sr;
  }
}

TEST(CADSR_EG, DecayFromTheAttackPeakToTheSustain) {
  CADSR_EG e(44100.0f);
  setTimes(e, {0.01f, 0.1f, 0.5f, 0.2f, 0.0f});
  attackLength(e);
  float level = 0.0f;
  for (int i = 0; i < 4410; ++i) level = e.ADSR_EG(true, false, false);
  EXPECT_NEAR(level, 0.666f, 2e-3);

  // With SR 2 s the level also loses 1/88200 of itself every sample and
  // sinks below the sustain level.
  CADSR_EG s(44100.0f);
  setTimes(s, {0.01f, 0.1f, 0.5f, 0.2f, 2.0f});
  attackLength(s);
  // One sample: first the approach to the sustain, then the SR loss.
  const float peak = s.level;
  float expect = peak - (peak - 0.5f) / 4410.0f;
  expect = expect - expect / 88200.0f;
  ASSERT_EQ(s.ADSR_EG(true, false, false), expect);
  float prev = s.level;
  for (int i = 0; i < 44100 * 3; ++i) {
    level = s.ADSR_EG(true, false, false);
    ASSERT_LT(level, prev);
    prev = level;
  }
  EXPECT_LT(level, 0.5f * std::exp(-1.0f));
  // The release loses its 1/N first, then the SR share.
  const float held = s.level;
  expect = held - held / 8820.0f;
  expect = expect - expect / 88200.0f;
  EXPECT_EQ(s.ADSR_EG(false, false, false), expect);
}

TEST(CADSR_EG, GatesRetriggerAndHold) {
  CADSR_EG e(44100.0f);
  setTimes(e, {0.01f, 0.1f, 0.5f, 0.2f, 0.0f});
  // A gate without a retrigger never starts the envelope.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(e.ADSR_EG(true, false, false), 0.0f);
  EXPECT_EQ(e.stage, CADSR_EG::kRelease);

  attackLength(e);
  for (int i = 0; i < 3000; ++i) e.ADSR_EG(true, false, false);
  for (int i = 0; i < 2000; ++i) e.ADSR_EG(false, false, false);
  const float tail = e.level;
  ASSERT_GT(tail, 0.01f);
  // Gate on again without a retrigger: the release stage holds the level.
  EXPECT_EQ(e.ADSR_EG(true, false, false), tail);
  // A retrigger starts the attack from the released tail, not from 0.
  EXPECT_NEAR(e.ADSR_EG(true, true, false), tail + 0.5f / 441.0f, 1e-6);
  EXPECT_EQ(e.stage, CADSR_EG::kAttack);

  // Gate off with hold and SR 0 keeps the level.
  const float held = e.level;
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(e.ADSR_EG(false, false, true), held);
  // ... unless it is already below the snap threshold.
  e.level = 0.00005f;
  EXPECT_EQ(e.ADSR_EG(false, false, true), 0.0f);
}

TEST(CADSR_EG, ReleaseSnapsToExactZeroAndSilenceStaysClean) {
  CADSR_EG e(44100.0f);
  setTimes(e, {0.001f, 0.05f, 0.8f, 0.01f, 3.0f});
  attackLength(e);
  int n = 0;
  float level = 1.0f;
  while (level != 0.0f && n < 100000) {
    level = e.ADSR_EG(false, false, false);
    ASSERT_TRUE(level == 0.0f || level >= 0.0001f);
    ++n;
  }
  EXPECT_EQ(level, 0.0f);
  for (int i = 0; i < 44100 * 120; ++i) {
    e.ADSR_EG(false, false, false);
    ASSERT_EQ(e.level, 0.0f);
  }
}

TEST(CADSR_EG, InitAndResetKeepTheTimesSettersAndRateRecompute) {
  CADSR_EG e(44100.0f);
  setTimes(e, {0.01f, 0.1f, 0.7f, 0.2f, 0.0f});
  EXPECT_EQ(e.decaySamples, 4410.0f);
  EXPECT_EQ(e.sustainInUse, 0.7f);
  attackLength(e);
  e.Init(96000.0f);
  EXPECT_EQ(e.level, 0.0f);
  EXPECT_EQ(e.stage, CADSR_EG::kRelease);
  EXPECT_EQ(e.sampleRate, 96000.0f);
  EXPECT_EQ(e.attackSamples, 441.0f);  // counts are kept by Init
  EXPECT_EQ(e.attack, 0.01f);
  e.SetSampleRate(96000.0f);
  EXPECT_EQ(e.attackSamples, 960.0f);
  EXPECT_EQ(e.releaseSamples, 0.2f * 96000.0f);
  EXPECT_EQ(e.SRSamples, 0.0f);
  e.setSR(2.0f);
  EXPECT_EQ(e.SRSamples, 192000.0f);
}

TEST(CADSR_EG, ResetPerBuild) {
  struct Case {
    float sr;
    float vstLevel;
  };
  const Case cases[] = {{0.0f, 0.7f}, {2.0f, 0.0f}};
  for (const Case& k : cases) {
    CADSR_EG e(44100.0f);
    setTimes(e, {0.01f, 0.1f, 0.7f, 0.2f, k.sr});
    attackLength(e);
    e.reset();
    EXPECT_EQ(e.stage, CADSR_EG::kRelease);
    const float expect = (kBuildVariant == BuildVariant::KestrinVst) ? k.vstLevel : 0.0f;
    EXPECT_EQ(e.level, expect) << k.sr;
    // The next gate-off sample releases from there.
    const float next = e.ADSR_EG(false, false, false);
    if (expect > 0.0f) {
      EXPECT_NEAR(next, 0.7f - 0.7f / 8820.0f, 1e-6);
    } else {
      EXPECT_EQ(next, 0.0f);
    }
  }
}

TEST(CADSR_EG, FiniteAtAllRates) {
  for (float sr : {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
    CADSR_EG e(sr);
    setTimes(e, {0.005f, 0.3f, 0.6f, 0.5f, 4.0f});
    for (int i = 0; i < 40000; ++i) {
      const bool gate = (i % 10000) < 6000;
      const float level = e.ADSR_EG(gate, i % 10000 == 0, false);
      ASSERT_TRUE(std::isfinite(level) && level >= 0.0f && level < 1.0f) << sr;
    }
  }
}

TEST(CADSR_EG, ZeroTimesStepAtOnce) {
  // Times of zero (or a zero rate) would divide by zero; they act as a
  // stage of one sample.
  CADSR_EG e(44100.0f);
  setTimes(e, {0.0f, 0.0f, 0.4f, 0.0f, -1.0f});
  EXPECT_EQ(e.SRSamples, 0.0f);
  EXPECT_EQ(e.ADSR_EG(true, true, false), 0.5f);
  EXPECT_EQ(e.ADSR_EG(true, false, false), 1.0f);
  EXPECT_EQ(e.stage, CADSR_EG::kDecay);
  EXPECT_FLOAT_EQ(e.ADSR_EG(true, false, false), 0.4f);
  EXPECT_EQ(e.ADSR_EG(false, false, false), 0.0f);
  // Below one sample a stage would overshoot and grow; it is one sample.
  setTimes(e, {1.0e-6f, 1.0e-6f, 0.4f, 1.0e-6f, 1.0e-6f});
  EXPECT_EQ(e.decaySamples, 1.0f);
  EXPECT_EQ(e.SRSamples, 1.0f);
  for (int i = 0; i < 1000; ++i) {
    const float level = e.ADSR_EG(i % 100 < 50, i % 100 == 0, false);
    ASSERT_TRUE(level >= 0.0f && level <= 1.0f) << i;
  }
  CADSR_EG fresh(0.0f);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(std::isfinite(fresh.ADSR_EG(i < 5, i == 0, false)));
}

// The output section: gains, the equaliser's copy of the left mix on both
// outputs, replacing and adding process calls, the effects' switches and
// speeds across sample-rate changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "PianoEffects.h"

namespace {

struct Io {
  explicit Io(int frames, float left = 0.3f, float right = -0.9f)
      : inLeft(static_cast<std::size_t>(frames), left),
        inRight(static_cast<std::size_t>(frames), right),
        outLeft(static_cast<std::size_t>(frames), 0.0f),
        outRight(static_cast<std::size_t>(frames), 0.0f) {}
  void process(PianoEffects& fx, bool replacing) {
    fx.process(inLeft.data(), inRight.data(), outLeft.data(), outRight.data(),
               static_cast<int>(inLeft.size()), replacing);
  }
  std::vector<float> inLeft, inRight, outLeft, outRight;
};

TEST(PianoEffects, GainTargets) {
  PianoEffects fx;
  EXPECT_EQ(fx.getCurrentGain(), 0.0f);
  EXPECT_EQ(fx.getTargetGain(), 1.0f);
  fx.setVolume(1.0f);
  EXPECT_FLOAT_EQ(fx.getTargetGain(), 0.2f);
  fx.setVolume(0.7f);
  EXPECT_FLOAT_EQ(fx.getTargetGain(), 0.098f);
  fx.setExpression(64.0f / 127.0f);
  EXPECT_FLOAT_EQ(fx.getExpressionFactor(), (64.0f / 127.0f) * (64.0f / 127.0f));
  EXPECT_NEAR(fx.getTargetGain(), 0.0249, 0.0001);
  fx.setVolume(0.5f);
  EXPECT_FLOAT_EQ(fx.getVolumeGain(), 0.05f);
  // Out-of-range settings are taken as the nearer end, not a number is ignored.
  fx.setVolume(7.0f);
  EXPECT_FLOAT_EQ(fx.getVolumeGain(), 0.2f);
  fx.setVolume(NAN);
  EXPECT_FLOAT_EQ(fx.getVolumeGain(), 0.2f);
}

TEST(PianoEffects, BothOutputsCarryTheEqualisedLeftMixWithTheGlidingGain) {
  PianoEffects fx;
  fx.setVolume(1.0f);
  fx.setBass(0.5f);
  // Nothing has sounded yet: the gain is at its target at once.
  EXPECT_FLOAT_EQ(fx.getCurrentGain(), 0.2f);
  Io io(4000);
  io.process(fx, true);
  EXPECT_EQ(io.outLeft, io.outRight);
  // The low band (below 850 Hz) of a constant is raised by the bass gain
  // (0.1 + 1) / 0.6 once the equaliser has settled.
  EXPECT_NEAR(io.outLeft.back(), 0.3f * 0.2f * (1.1f / 0.6f), 1e-4f);
  // From then on a new target is reached by a glide, without a jump.
  fx.setVolume(0.5f);
  io.process(fx, true);
  for (std::size_t i = 1; i < io.outLeft.size(); ++i)
    EXPECT_LT(std::fabs(io.outLeft[i] - io.outLeft[i - 1]), 1e-4f) << i;
  EXPECT_GT(fx.getCurrentGain(), 0.05f);
  EXPECT_LT(fx.getCurrentGain(), 0.2f);
  // The right mix is not read.
  Io other(4000, 0.3f, 0.5f);
  PianoEffects fx2;
  fx2.setVolume(1.0f);
  fx2.setBass(0.5f);
  other.process(fx2, true);
  Io first(4000);
  PianoEffects fx3;
  fx3.setVolume(1.0f);
  fx3.setBass(0.5f);
  first.process(fx3, true);
  EXPECT_EQ(other.outLeft, first.outLeft);
}

TEST(PianoEffects, SilenceInIsSilenceOut) {
  // The equaliser's anti-denormal offset does not reach the outputs.
  PianoEffects fx;
  fx.setVolume(1.0f);
  fx.setBass(1.0f);
  Io silence(20000, 0.0f, 0.0f);
  silence.process(fx, true);
  for (float x : silence.outLeft) ASSERT_EQ(x, 0.0f);
  // Nor after a sound has died away: what is left lies far below hearing.
  Io burst(2000, 0.8f);
  burst.process(fx, true);
  silence.process(fx, true);
  for (std::size_t i = 10000; i < silence.outLeft.size(); ++i)
    ASSERT_LT(std::fabs(silence.outLeft[i]), 1e-9f) << i;
}

TEST(PianoEffects, VolumeZeroFadesOutWithoutAClick) {
  PianoEffects fx;
  fx.setVolume(1.0f);
  Io io(20000);
  io.process(fx, true);
  fx.setVolume(0.0f);
  io.process(fx, true);
  for (std::size_t i = 1; i < io.outLeft.size(); ++i)
    EXPECT_LE(std::fabs(io.outLeft[i]), std::fabs(io.outLeft[i - 1]) + 1e-6f);
  EXPECT_LT(std::fabs(io.outLeft.back()), 1e-5f);
}

TEST(PianoEffects, AccumulatingAddsWhatReplacingWrites) {
  for (const bool effects : {false, true}) {
    PianoEffects a, b;
    for (PianoEffects* fx : {&a, &b}) {
      fx->setVolume(0.8f);
      fx->setPhaserOn(effects);
      fx->setChorusOn(effects);
      fx->setReverbOn(effects);
      fx->setReverbSize(0.5f);
      fx->setReverbFilter(0.5f);
      fx->setReverbDepth(0.5f);
    }
    Io replaced(1000), added(1000);
    for (std::size_t i = 0; i < 1000; ++i)
      replaced.inLeft[i] = added.inLeft[i] = std::sin(static_cast<float>(i) * 0.05f);
    added.outLeft.assign(1000, 0.5f);
    added.outRight.assign(1000, -0.25f);
    replaced.process(a, true);
    added.process(b, false);
    for (std::size_t i = 0; i < 1000; ++i) {
      EXPECT_FLOAT_EQ(added.outLeft[i], replaced.outLeft[i] + 0.5f) << i;
      EXPECT_FLOAT_EQ(added.outRight[i], replaced.outRight[i] - 0.25f) << i;
    }
  }
}

TEST(PianoEffects, SpeedsSurviveASampleRateChange) {
  PianoEffects fx;
  fx.setSampleRate(48000.0f);
  // Before any speed is set: the rates of construction.
  EXPECT_FLOAT_EQ(fx.getChorus().rate, (6.8f + 0.01f) / 48000.0f);
  EXPECT_FLOAT_EQ(fx.getPhaser().rate, 0.3f / 48000.0f);
  fx.setChorusSpeed(0.5f);
  fx.setPhaserSpeed(1.0f);
  fx.setSampleRate(96000.0f);
  EXPECT_FLOAT_EQ(fx.getChorusRate(), 0.61f);
  EXPECT_FLOAT_EQ(fx.getChorus().rate, (0.61f + 0.01f) / 96000.0f);
  EXPECT_FLOAT_EQ(fx.getPhaser().rate, 1.21f / 96000.0f);
  EXPECT_EQ(fx.getReverb().sampleRate, 96000.0f);
  EXPECT_EQ(fx.getEqualiser().sampleRate, 96000.0f);
  // Rates that are not positive numbers change nothing.
  fx.setSampleRate(0.0f);
  fx.setSampleRate(NAN);
  EXPECT_EQ(fx.getSampleRate(), 96000.0f);
}

TEST(PianoEffects, ReverbOffEmptiesItsTail) {
  PianoEffects fx;
  fx.setVolume(1.0f);
  fx.setReverbOn(true);
  fx.setReverbDepth(1.0f);
  fx.setReverbSize(1.0f);
  fx.setReverbFilter(1.0f);
  Io io(20000);
  io.process(fx, true);
  fx.setReverbOn(false);
  fx.setReverbOn(true);
  for (int i = 0; i < CReverb::kRingSize; ++i) ASSERT_EQ(fx.getReverb().ring[i], 0.0f) << i;
}

TEST(PianoEffects, MinutesOfSilenceWithEveryEffectStayCleanAndDenormalFree) {
  PianoEffects fx;
  fx.setVolume(1.0f);
  fx.setBass(1.0f);
  fx.setPhaserOn(true);
  fx.setChorusOn(true);
  fx.setReverbOn(true);
  fx.setReverbSize(1.0f);
  fx.setReverbFilter(0.5f);
  fx.setReverbDepth(1.0f);
  Io burst(4410, 0.8f);
  burst.process(fx, true);
  Io silence(4096, 0.0f, 0.0f);
  for (int block = 0; block < 44100 * 120 / 4096; ++block) {
    silence.process(fx, true);
    for (std::size_t i = 0; i < silence.outLeft.size(); ++i) {
      ASSERT_TRUE(std::isfinite(silence.outLeft[i]));
      ASSERT_NE(std::fpclassify(silence.outLeft[i]), FP_SUBNORMAL) << block;
      ASSERT_NE(std::fpclassify(silence.outRight[i]), FP_SUBNORMAL) << block;
    }
  }
}

TEST(PianoEffects, SilenceGoesIdleAfterTheLongestEchoAndSoundWakesItAtOnce) {
  PianoEffects fx;
  fx.setVolume(1.0f);
  fx.setPhaserOn(true);
  fx.setChorusOn(true);
  fx.setReverbOn(true);
  fx.setReverbSize(1.0f);
  fx.setReverbDepth(1.0f);
  Io burst(4410, 0.8f);
  burst.process(fx, true);
  Io silence(4096, 0.0f, 0.0f);
  int64_t frames = 0;
  while (!fx.isIdle() && frames < 44100 * 60) {
    silence.process(fx, true);
    frames += 4096;
  }
  ASSERT_TRUE(fx.isIdle());
  EXPECT_GE(frames, PianoEffects::kIdleAfterFrames);

  // Idle: a replacing call writes silence, an adding one leaves the host's
  // audio alone, and the gain still glides to a new target.
  std::fill(silence.outLeft.begin(), silence.outLeft.end(), 1.0f);
  silence.process(fx, true);
  for (float x : silence.outLeft) ASSERT_EQ(x, 0.0f);
  Io host(4096, 0.0f, 0.0f);
  std::fill(host.outLeft.begin(), host.outLeft.end(), 0.25f);
  std::fill(host.outRight.begin(), host.outRight.end(), -0.25f);
  host.process(fx, false);
  for (std::size_t i = 0; i < host.outLeft.size(); ++i) {
    ASSERT_EQ(host.outLeft[i], 0.25f);
    ASSERT_EQ(host.outRight[i], -0.25f);
  }
  fx.setVolume(0.5f);
  const float before = fx.getCurrentGain();
  silence.process(fx, true);
  EXPECT_TRUE(fx.isIdle());
  EXPECT_LT(fx.getCurrentGain(), before);
  EXPECT_GT(fx.getCurrentGain(), fx.getTargetGain());

  // The first block with sound is heard through the effects.
  Io sound(4096, 0.5f);
  sound.process(fx, true);
  EXPECT_FALSE(fx.isIdle());
  EXPECT_NE(sound.outLeft[0], 0.0f);
  EXPECT_GT(*std::max_element(sound.outLeft.begin(), sound.outLeft.end()), 0.03f);
  EXPECT_GT(*std::max_element(sound.outRight.begin(), sound.outRight.end()), 0.03f);
}

}  // namespace

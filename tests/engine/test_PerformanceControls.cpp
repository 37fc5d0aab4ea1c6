/*
 * Checks the performance controls of the synthesizer engine in two ways: by reading the values a
 * setter leaves behind, and by rendering notes and measuring pitch, level or envelope restarts.
 * Each scenario builds a fresh KestrinXtproc with a KestrinXtprocProbe attached where internal
 * state is read, so no settings leak between scenarios. Effect switches only open a route: a value
 * flows when the wheel or aftertouch moves afterwards, so switches and effect amount are set
 * before the controller. Notes and smoothed values take effect during rendering, which is why many
 * checks render at least one sample first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BuildVariant.h"
#include "EngineProbe.h"

namespace {

// The curve is two straight lines meeting at 0.5: 0.6 + 0.8 v below it and 1 + 5.5 (v - 0.5)
// above. For 0.25 that gives 0.6 + 0.2 = 0.8, for 0.75 it gives 1 + 1.375 = 2.375.
TEST(PerformanceControls, BrillianceCurve) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  const float in[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  const float out[] = {0.6f, 0.8f, 1.0f, 2.375f, 3.75f};
  for (int i = 0; i < 5; ++i) {
    e.setBrilliance(in[i]);
    EXPECT_FLOAT_EQ(p.brilliance(), out[i]) << in[i];
  }
}

TEST(PerformanceControls, PortamentoCoefficient) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  const struct {
    float v;
    // The 0 entry does not lie on the power curve used at the end of this test, which would give
    // about 0.232 there. The other three do: for 0.5 it is 0.5 / (0.51^2.4 * 44100 * 1.65 + 1),
    // about 3.458e-5.
    double coef;
  } cases[] = {{0.0f, 0.2}, {0.1f, 0.00136935}, {0.5f, 3.45819e-5}, {1.0f, 6.70919e-6}};
  for (const auto& c : cases) {
    e.setPortamentoRatio(c.v);
    // The coefficients span more than four decades, so the ratio is compared; one absolute
    // tolerance would be too loose for the smallest.
    EXPECT_NEAR(p.glideCoef() / c.coef, 1.0, 2e-5) << c.v;
  }
  // The coefficient follows the sample rate.
  e.setPortamentoRatio(0.5f);
  // The ratio is not set again after the rate change, so the engine has to recompute the
  // coefficient from the ratio it kept. Twice the rate gives about half the coefficient, 1.73e-5,
  // and so the same glide time in seconds.
  e.setSAMPLERATEparams(88200.0f);
  EXPECT_NEAR(p.glideCoef(), 0.5 / (std::pow(0.51, 2.4) * 88200.0 * 1.65 + 1.0), 1e-8);
}

// No voice is selected, so the expected figure belongs to the voice a new engine starts with.
// Expression acts squared: 0.5 leaves a quarter of the level.
TEST(PerformanceControls, MainLevelOfBassoon) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  e.setLevel(0.8f);
  EXPECT_NEAR(p.mainLevel(), 7.585184, 1e-5);
  e.setExpression(0.5f);
  EXPECT_NEAR(p.mainLevel(), 7.585184 * 0.25, 1e-5);
}

TEST(PerformanceControls, LegatoStoresItsNegation) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  e.setLegato(1);
  EXPECT_EQ(p.retriggerOnChange(), 0);
  e.setLegato(0);
  EXPECT_EQ(p.retriggerOnChange(), 1);
}

TEST(PerformanceControls, BendSumFollowsWheelAndEffect) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  // The amount has to come first because it is multiplied in when the effect value is set: 0.5 *
  // 0.7 = 0.35, and the bender adds 1.0 for a sum of 1.35. Switching the effect off removes only
  // the 0.35.
  e.setEffectAmount(0.5f);
  e.setPitchBendEffect(0.7f);
  e.setPitchBender(1.0f);
  EXPECT_NEAR(p.bendSum(), 1.35, 1e-6);
  e.setPitchBendEffectSw(0);
  EXPECT_EQ(p.bendEffect(), 0.0f);
  EXPECT_DOUBLE_EQ(p.bendSum(), 1.0);
}

TEST(PerformanceControls, ControllerRoutingFollowsSwitches) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  e.setVoice(4);
  e.setLevel(1.0f);
  // No switch on: nothing moves.
  e.setModulationWheel(1.0f);
  e.setAftertouch(1.0f);
  EXPECT_EQ(p.bendEffect(), 0.0f);
  EXPECT_EQ(p.vibratoEffect(), 0.0f);
  EXPECT_EQ(p.growlEffect(), 0.0);
  EXPECT_EQ(p.volumeEffect(), 0.0f);
  EXPECT_EQ(p.wowBrillianceEffect(), 0.0f);

  e.setPitchBendEffectSw(1);
  e.setVibratoEffectSw(1);
  e.setModulationWheel(0.5f);
  // The 0.7 is the effect amount in force when none has been set; the wheel value is multiplied by
  // it and by the effect's own range. Vibrato gets 0.5 * 0.635 * 0.7 = 0.22225.
  EXPECT_FLOAT_EQ(p.bendEffect(), 0.5f * 0.7f);
  EXPECT_FLOAT_EQ(p.vibratoEffect(), 0.5f * 0.635f * 0.7f);
  EXPECT_EQ(p.growlEffect(), 0.0);

  e.setGrowlEffectSw(1);
  e.setVolumeEffectSw(1);
  e.setBrillianceEffectSw(1);
  // Taken with the volume switch already on but the wheel not yet moved, so the volume effect is
  // still 0 and this is the plain level. The wheel then adds 0.5 * 0.7 * 3 = 1.05 times that
  // level, and the switch-off below has to bring it back.
  const double before = p.mainLevel();
  e.setModulationWheel(0.5f);
  EXPECT_NEAR(p.growlEffect(), 0.35, 1e-7);
  EXPECT_FLOAT_EQ(p.volumeEffect(), 0.35f * 3.0f);
  EXPECT_FLOAT_EQ(p.wowBrillianceEffect(), 0.7f);
  EXPECT_NEAR(p.mainLevel(), before * (1.0 + 1.05), 1e-4);

  // Switching off clears each effect's value.
  e.setGrowlEffectSw(0);
  e.setVolumeEffectSw(0);
  e.setVibratoEffectSw(0);
  e.setBrillianceEffectSw(0);
  EXPECT_EQ(p.growlEffect(), 0.0);
  EXPECT_EQ(p.volumeEffect(), 0.0f);
  EXPECT_EQ(p.vibratoEffect(), 0.0f);
  EXPECT_EQ(p.wowBrillianceEffect(), 0.0f);
  EXPECT_NEAR(p.mainLevel(), before, 1e-5);
}

TEST(PerformanceControls, EffectAmountScalesAtSetTime) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  e.setVibratoEffectSw(1);
  e.setModulationWheel(1.0f);
  const float set = p.vibratoEffect();
  e.setEffectAmount(0.0f);
  EXPECT_EQ(p.vibratoEffect(), set);  // kept until the controller moves
  e.setModulationWheel(1.0f);
  EXPECT_EQ(p.vibratoEffect(), 0.0f);
}

TEST(PerformanceControls, AftertouchCurvePerBuild) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  e.setPitchBendEffectSw(1);
  e.setVibratoEffectSw(1);
  e.setEffectAmount(1.0f);
  e.setAftertouch(0.25f);
  // The KestrinVst build raises an aftertouch of 0.25 to 0.5 before routing it, while the other
  // build passes it on as it is. The effect amount is 1 here, so the bend effect shows the acting
  // value directly.
  const float acting = (kBuildVariant == BuildVariant::KestrinVst) ? 0.5f : 0.25f;
  EXPECT_FLOAT_EQ(p.bendEffect(), acting);
  EXPECT_NEAR(p.vibratoEffect(), acting * 0.635f, 1e-6);
  // The wheel routes its value unchanged in both builds.
  e.setModulationWheel(0.25f);
  EXPECT_FLOAT_EQ(p.bendEffect(), 0.25f);
}

TEST(PerformanceControls, WowSwitchAndSharedBrillianceValue) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  e.setVoice(4);  // resonance 0.038722
  // The switch sets the bias at once, without any wheel movement. The wheel value lands in the
  // field that the brilliance effect also uses, 0.5 * 0.7 * 2 = 0.7, and switching wow off resets
  // only the bias.
  e.setWowEffectSw(1);
  EXPECT_NEAR(p.wowBias(), 0.672895, 1e-6);
  e.setModulationWheel(0.5f);
  EXPECT_FLOAT_EQ(p.wowBrillianceEffect(), 0.7f);
  e.setWowEffectSw(0);
  EXPECT_EQ(p.wowBias(), 0.0);
  EXPECT_FLOAT_EQ(p.wowBrillianceEffect(), 0.7f);  // stays in the cutoff target
}

TEST(PerformanceControls, VolumeSwitchSnapsLevel) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  playable(e);
  e.noteOn(60, 100, 0);
  render(e, 16);
  e.setVolumeEffectSw(1);
  e.setModulationWheel(1.0f);
  // Moving the wheel with the volume effect on requests a snap, so the next sample takes the new
  // level without smoothing. Switching the effect off requests none, so one sample later the
  // smoothed level lies strictly between the old and the new one.
  EXPECT_EQ(p.snapLevel(), 1.0f);
  render(e, 1);
  EXPECT_DOUBLE_EQ(p.levelSmoothed(), p.mainLevel());
  const double high = p.mainLevel();
  e.setVolumeEffectSw(0);
  render(e, 1);
  EXPECT_GT(p.levelSmoothed(), p.mainLevel());  // glides down
  EXPECT_LT(p.levelSmoothed(), high);
}

// Key 60 then 72 with portamento 0.5: the increment doubles in about 0.4545 s,
// then jumps to the target.
TEST(PerformanceControls, PortamentoGlideTime) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  playable(e);
  e.setPortamentoSw(1);
  e.setPortamentoRatio(0.5f);
  e.setLegato(1);
  e.setNotePriority(2);
  e.noteOn(60, 100, 0);
  render(e, 256);
  const double start = p.currentIncrement();
  e.noteOn(72, 100, 0);
  render(e, 1);
  int n = 1;
  // Exact comparison can end the loop because the glide finally jumps onto its target. The bound
  // stops a glide that never arrives; 100000 samples are about 2.27 s, which then fails the time
  // check.
  while (p.currentIncrement() != p.targetIncrement() && n < 100000) {
    render(e, 1);
    ++n;
  }
  EXPECT_NEAR(p.targetIncrement() / start, 2.0, 1e-9);
  // The time fits an increment that grows by the coefficient's share of itself each sample: ln 2 /
  // 3.458e-5 is about 20044 samples, or 0.4545 s at 44100 Hz.
  EXPECT_NEAR(n / 44100.0, 0.4545, 0.01);
}

// Vibrato swings the increment by +-6 % of the depth; the wheel sets the depth
// through the vibrato effect, scaled by the effect amount.
TEST(PerformanceControls, VibratoDepthFromWheelAndEffectAmount) {
  auto swing = [](float amount) {
    KestrinXtproc e;
    KestrinXtprocProbe p(e);
    playable(e);
    e.setVoice(0);  // vibrato to the pitch
    e.setEffectAmount(amount);
    e.setVibratoEffectSw(1);
    e.setModulationWheel(1.0f);
    e.setVibratoRepeatSpeed(0.1f);
    e.noteOn(69, 100, 0);
    render(e, 44100);  // past the LFO's delay and fade-in
    double lo = 1e9, hi = 0.0;
    // At speed 0.1 an LFO period lasts about 0.065 s, so these 0.2 s cover roughly three periods
    // and catch both extremes.
    for (int i = 0; i < 8820; ++i) {
      const double inc = renderedIncrement(e);
      lo = std::min(lo, inc);
      hi = std::max(hi, inc);
    }
    const double centre = p.targetIncrement();
    return std::max(hi - centre, centre - lo) / centre;
  };
  const double full = swing(1.0f);
  EXPECT_NEAR(full, 0.06 * 0.635, 0.002);
  EXPECT_NEAR(swing(0.5f), full * 0.5, 0.001);
  EXPECT_LT(swing(0.0f), 1e-12);
}

TEST(PerformanceControls, BendReachesThreeSemitonesAndMidpoint) {
  for (float bend : {1.0f, 0.5f, -1.0f}) {
    SCOPED_TRACE(bend);
    KestrinXtproc e;
    KestrinXtprocProbe p(e);
    playable(e);
    e.setVoice(4);
    e.noteOn(60, 100, 0);
    render(e, 64);
    const double base = p.targetIncrement();
    e.setPitchBender(bend);
    render(e, 30000);  // the bend smoother settles
    const double inc = renderedIncrement(e);
    const double target =
        bend > 0 ? base * std::pow(1.059463094359, 3) : base / std::pow(1.059463094359, 3);
    // The bend is linear in the increment, not in semitones. Half a bend up gives 1 + 0.5 * 0.1892
    // = 1.0946 times the base, whereas 1.5 semitones would be 1.0905.
    EXPECT_NEAR(inc / (base + std::fabs(bend) * (target - base)), 1.0, 1e-6);
  }
}

// Repeat mode restarts the ADSR envelope at every LFO period end, about every
// 0.65 x the vibrato/repeat period.
TEST(PerformanceControls, RepeatPeriod) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  playable(e);
  e.setVoice(0);  // ADSR sustain 0.25: every restart is a new attack
  e.setVibratoRepeatSpeed(0.5f);
  e.setRepeatSw(1);
  e.noteOn(69, 100, 0);
  std::vector<int> restarts;
  bool wasAttack = p.adsrInAttack();
  for (int i = 0; i < 2 * 44100; ++i) {
    render(e, 1);
    // An attack lasts many samples, so only the step into it counts as a restart. At speed 0.5 the
    // period is 0.325 s, about 14332 samples, which fits six times into the two seconds rendered.
    if (p.adsrInAttack() && !wasAttack) restarts.push_back(i);
    wasAttack = p.adsrInAttack();
  }
  // From silence the attack waits for the LFO's first period end.
  ASSERT_GE(restarts.size(), 4u);
  EXPECT_GT(restarts[0], 100);
  EXPECT_LE(restarts[0], static_cast<int>(0.325 * 44100) + 2);
  for (size_t i = 1; i < restarts.size(); ++i)
    EXPECT_NEAR((restarts[i] - restarts[i - 1]) / 44100.0, 0.65 * 0.5, 0.002);
}

}  // namespace

namespace {

TEST(PerformanceControls, NonFiniteValuesAreIgnored) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  playable(e);
  e.setVoice(4);
  // The switches are on so that a bad wheel or aftertouch value would have a route into bend,
  // growl, volume and vibrato.
  for (auto sw : {&KestrinXtproc::setPitchBendEffectSw, &KestrinXtproc::setGrowlEffectSw,
                  &KestrinXtproc::setVolumeEffectSw, &KestrinXtproc::setVibratoEffectSw})
    (e.*sw)(1);
  e.noteOn(60, 100, 0);
  render(e, 2048);
  const double level = p.mainLevel();
  const double bend = p.bendSum();
  for (float bad : {std::nanf(""), INFINITY, -INFINITY}) {
    for (auto set : {&KestrinXtproc::setLevel, &KestrinXtproc::setExpression,
                     &KestrinXtproc::setEffectAmount, &KestrinXtproc::setBrilliance,
                     &KestrinXtproc::setPortamentoRatio, &KestrinXtproc::setVibratoRepeatSpeed,
                     &KestrinXtproc::setOctaveTranspose, &KestrinXtproc::setPitchBender,
                     &KestrinXtproc::setPitchBendEffect, &KestrinXtproc::setWowEffect,
                     &KestrinXtproc::setBrillianceEffect, &KestrinXtproc::setGrowlEffect,
                     &KestrinXtproc::setVolumeEffect, &KestrinXtproc::setVibratoEffect,
                     &KestrinXtproc::setAftertouch, &KestrinXtproc::setModulationWheel})
      (e.*set)(bad);
  }
  EXPECT_EQ(p.mainLevel(), level);
  EXPECT_EQ(p.bendSum(), bend);
  // A NaN that reached a filter or smoother would stay in its state, so the render looks for
  // damage the two exact comparisons cannot show. The level check rules out an engine that stays
  // finite only by going silent.
  const std::vector<float> out = render(e, 4096);
  for (float x : out) ASSERT_TRUE(std::isfinite(x));
  EXPECT_GT(rms(out), 1e-3);
}

}  // namespace

namespace {

// Each effect switch, driven by the wheel, audibly changes the held note;
// with its switch off the same wheel movement changes nothing.
TEST(PerformanceControls, EachEffectChangesTheSound) {
  using Switch = void (KestrinXtproc::*)(int);
  const struct {
    const char* name;
    Switch sw;
  } effects[] = {{"bend", &KestrinXtproc::setPitchBendEffectSw},
                 {"wow", &KestrinXtproc::setWowEffectSw},
                 {"growl", &KestrinXtproc::setGrowlEffectSw},
                 {"brilliance", &KestrinXtproc::setBrillianceEffectSw},
                 {"volume", &KestrinXtproc::setVolumeEffectSw},
                 {"vibrato", &KestrinXtproc::setVibratoEffectSw}};
  auto play = [](Switch sw, float wheel) {
    KestrinXtproc e;
    playable(e);
    e.setLevel(0.3f);
    e.setVoice(23);  // "MutTrump": filter envelope, vibrato to the pitch without delay
    if (sw) (e.*sw)(1);
    e.setEffectAmount(1.0f);
    e.noteOn(60, 100, 0);
    render(e, 256);  // the change is applied; the wheel acts on the next call
    e.setModulationWheel(wheel);
    return render(e, 8192);
  };
  // The reference moves the wheel fully with no switch on, so any difference from it comes from
  // the switch under test and not from the wheel alone.
  const std::vector<float> plain = play(nullptr, 1.0f);
  for (const auto& fx : effects) {
    SCOPED_TRACE(fx.name);
    const std::vector<float> moved = play(fx.sw, 1.0f);
    const std::vector<float> resting = play(fx.sw, 0.0f);
    double diff = 0.0;
    for (size_t i = 0; i < plain.size(); ++i) diff += std::fabs(moved[i] - plain[i]);
    EXPECT_GT(diff / static_cast<double>(plain.size()), 1e-4);
    if (fx.sw != &KestrinXtproc::setWowEffectSw) {
      EXPECT_EQ(resting, plain);  // the wow switch alone already adds its bias
    }
  }
}

}  // namespace

namespace {

// The vibrato shrinks while the portamento glides: its depth is divided by
// 10 x |difference of increments| + 1.
TEST(PerformanceControls, VibratoShrinksDuringGlide) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  playable(e);
  e.setVoice(23);  // vibrato to the pitch without delay
  e.setEffectAmount(1.0f);
  e.setVibratoEffectSw(1);
  e.setModulationWheel(1.0f);
  e.setVibratoRepeatSpeed(0.05f);
  e.setLegato(1);
  e.setNotePriority(2);
  e.setPortamentoSw(1);
  e.setPortamentoRatio(1.0f);  // a glide of many seconds
  e.noteOn(60, 100, 0);
  render(e, 4410);

  // Largest relative vibrato offset over two LFO periods; the rendered
  // increment minus the glided one is the vibrato.
  auto depth = [&](double& meanDiff) {
    double peak = 0.0, diffSum = 0.0;
    for (int i = 0; i < 4410; ++i) {
      // Read before the sample is rendered, since rendering advances the glide. The increment read
      // afterwards includes that glide step, so subtracting it from the rendered one leaves the
      // vibrato.
      const double before = p.currentIncrement();
      const double inc = renderedIncrement(e);
      const double f = p.currentIncrement();
      diffSum += std::fabs(p.targetIncrement() - before);
      peak = std::max(peak, std::fabs(inc - f) / f);
    }
    meanDiff = diffSum / 4410.0;
    return peak;
  };
  double steadyDiff = 0.0, glideDiff = 0.0;
  const double steady = depth(steadyDiff);
  // With no glide running the divisor is 1, so the steady depth is the full 0.06 * 0.635 = 0.0381.
  EXPECT_EQ(steadyDiff, 0.0);
  EXPECT_NEAR(steady, 0.06 * 0.635, 0.002);
  e.noteOn(72, 100, 0);
  // The new key is applied only while rendering, so one sample has to pass before the target
  // belongs to key 72.
  render(e, 1);
  const double gliding = depth(glideDiff);
  ASSERT_GT(glideDiff, 1.0);
  // Multiplying by the divisor should restore the steady depth; a mean difference above 1 means a
  // vibrato more than 11 times smaller. The mean can stand for the whole window because the
  // increment rises only about 3 % in it (6.7e-6 * 4410).
  EXPECT_NEAR(gliding * (10.0 * glideDiff + 1.0) / steady, 1.0, 0.1);
}

}  // namespace

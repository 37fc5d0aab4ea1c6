/*
 * Checks the organ's effects section at three depths: settings read back through getters, short
 * buffers passed straight to `process`, and tones played through a whole `OrganRig`. The direct
 * tests use `Block`, which holds the input and output buffers for one call. The tone tests render
 * with `heldTone` and reduce the sound to one figure, either cents of pitch modulation or decibels
 * of level swing, which is compared with loose bounds. Settings and signal state persist inside an
 * `OrganEffects`, so the order of setter calls and renders within a test matters.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "OrganEffects.h"
#include "OrganRig.h"

namespace {

using organ_test::OrganRig;
using organ_test::rms;

// The outputs start at -9, a value silence cannot produce, so samples left unwritten or added to
// would show up. Input and output keep their contents between runs, which lets a test pass the
// same block repeatedly.
struct Block {
  explicit Block(int n, float value = 0.0f)
      : l(n, value), r(n, value), outL(n, -9.0f), outR(n, -9.0f) {}
  void run(OrganEffects& fx) {
    fx.process(l.data(), r.data(), outL.data(), outR.data(), static_cast<int>(l.size()), false);
  }
  std::vector<float> l, r, outL, outR;
};

TEST(OrganEffects, OutputFadesInTowardsTheTargetGain) {
  OrganEffects fx;
  fx.setLevel(0.5f);
  fx.setExpression(1.0f);
  EXPECT_FLOAT_EQ(fx.getTargetGain(), 0.25f);
  EXPECT_EQ(fx.getGain(), 0.0f);
  Block b(100, 0.0f);
  b.run(fx);
  // The gain moves 0.0005 of the remaining distance per sample.
  float g = 0.0f;
  // Repeats the glide step by step in float, so that rounding builds up as it does in the gain
  // itself. After 100 samples it has reached only about 0.0122 of the 0.25 target.
  for (int i = 0; i < 100; ++i) g = g - (g - 0.25f) * 0.0005f;
  EXPECT_FLOAT_EQ(fx.getGain(), g);
  // Overwritten, never added to.
  for (float v : b.outL) EXPECT_EQ(v, 0.0f);
}

TEST(OrganEffects, TargetGainFromLevelExpressionAndSoft) {
  OrganEffects fx;
  fx.setLevel(1.0f);
  fx.setExpression(0.5f);
  EXPECT_FLOAT_EQ(fx.getTargetGain(), 0.25f);
  fx.setVolumeSoft(true);
  EXPECT_FLOAT_EQ(fx.getTargetGain(), 0.125f);
  fx.setVolumeSoft(false);
  fx.setLevel(0.0f);
  EXPECT_EQ(fx.getTargetGain(), 0.0f);
  // The glide snaps to the target once within 1e-10.
  Block b(1 << 16);
  for (int i = 0; i < 20 && fx.getGain() != 0.0f; ++i) b.run(fx);
  EXPECT_EQ(fx.getGain(), 0.0f);
}

// The coefficient follows b = -exp(-2 pi fc / rate): about -0.880 for 900 Hz and -0.731 for 2200
// Hz at 44100. With a = 1 + b, a one-pole low-pass y = a*x - b*y1 has unity gain at DC. The new
// sample rate must recompute b for the cutoff already chosen, giving about -0.866 at 96000.
TEST(OrganEffects, BrillianceCutoffAndCoefficient) {
  OrganEffects fx;
  EXPECT_EQ(fx.getBrillianceCutoff(), 900.0f);
  EXPECT_FLOAT_EQ(fx.getBrillianceFilter().b,
                  static_cast<float>(-std::exp(-2 * M_PI * 900 / 44100)));
  fx.setBrilliance(true);
  EXPECT_EQ(fx.getBrillianceCutoff(), 2200.0f);
  EXPECT_FLOAT_EQ(fx.getBrillianceFilter().b,
                  static_cast<float>(-std::exp(-2 * M_PI * 2200 / 44100)));
  EXPECT_FLOAT_EQ(fx.getBrillianceFilter().a, 1.0f + fx.getBrillianceFilter().b);
  fx.setSampleRate(96000.0f);
  EXPECT_FLOAT_EQ(fx.getBrillianceFilter().b,
                  static_cast<float>(-std::exp(-2 * M_PI * 2200 / 96000)));
}

TEST(OrganEffects, RightMixChannelIsReplacedByTheFilteredLeft) {
  OrganEffects fx;
  fx.setLevel(1.0f);
  Block b(4096);
  // The two inputs differ in frequency and level, so a trace of the right input in just one output
  // would break the equality.
  for (int i = 0; i < 4096; ++i) {
    b.l[i] = std::sin(i * 0.05f);
    b.r[i] = 0.7f * std::cos(i * 0.3f);
  }
  b.run(fx);
  // Vibrato off and no rotary: both outputs carry the same filtered left.
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(b.outL[i], b.outR[i]) << i;
}

TEST(OrganEffects, ReverbDepthsAndClearing) {
  OrganEffects fx;
  struct Case {
    bool r1, r2;
    float depth;  // the organ's reverb halves its setting
  };
  // One instance goes through the cases in turn, so each must replace the depth of the one before.
  // With both reverbs on the depths add: 0.05 + 0.2 = 0.25.
  for (const Case c :
       {Case{true, false, 0.05f}, Case{false, true, 0.2f}, Case{true, true, 0.25f}}) {
    fx.setReverb1(c.r1);
    fx.setReverb2(c.r2);
    EXPECT_FLOAT_EQ(fx.getReverb().depth, c.depth);
  }
  fx.setLevel(1.0f);
  Block b(2048, 0.5f);
  b.run(fx);
  // The ring must hold sound first, or finding it empty after the switch-off would prove nothing.
  bool any = false;
  for (int i = 0; i < CReverb::kRingSize; ++i) any = any || fx.getReverb().ring[i] != 0.0f;
  EXPECT_TRUE(any);
  fx.setReverb1(false);
  fx.setReverb2(false);
  for (int i = 0; i < CReverb::kRingSize; ++i) ASSERT_EQ(fx.getReverb().ring[i], 0.0f);
  EXPECT_FLOAT_EQ(fx.getReverb().depth, 0.2f);  // left as reverb 2 alone set it
}

// The two switches add, 0.4 for normal and 0.2 for small, and releasing one leaves the other's
// share.
TEST(OrganEffects, VibratoDepths) {
  OrganEffects fx;
  fx.setVibratoNormal(true);
  EXPECT_FLOAT_EQ(fx.getVibrato().depthTarget, 0.4f);
  fx.setVibratoSmall(true);
  EXPECT_FLOAT_EQ(fx.getVibrato().depthTarget, 0.6f);
  fx.setVibratoNormal(false);
  EXPECT_FLOAT_EQ(fx.getVibrato().depthTarget, 0.2f);
  fx.setVibratoSmall(false);
  EXPECT_FLOAT_EQ(fx.getVibrato().depthTarget, 0.0f);
}

TEST(OrganEffects, RotaryTurnsWhileNotWritten) {
  OrganEffects fx;
  fx.setLevel(1.0f);
  Block b(1024, 0.25f);
  // The rotator is still off here. The horn must advance anyway, so that switching it on later
  // joins a rotor already in motion.
  const double angle = fx.getRotary().hornAngle;
  b.run(fx);
  EXPECT_NE(fx.getRotary().hornAngle, angle);
  fx.setRotator(true);
  b.run(fx);
  EXPECT_NE(b.outL[1000], b.outR[1000]);  // the rotor pans
}

// Vibrato and rotary measured on a held tone through the whole organ.
std::vector<float> heldTone(float vibratoDepth, bool chorus, bool rotary, bool fast, int frames,
                            std::vector<float>* right = nullptr) {
  OrganRig rig;
  rig.rawOutput = false;
  rig.soloUpperDrawbar(2);
  // The depth only selects switches: 0.2 is small, 0.4 normal, 0.6 both and 0 neither. The exact
  // float comparisons work because callers pass these same literals.
  rig.effects.setVibratoNormal(vibratoDepth >= 0.4f);
  rig.effects.setVibratoSmall(vibratoDepth == 0.2f || vibratoDepth == 0.6f);
  rig.effects.setVibratoChorus(chorus);
  rig.effects.setRotator(rotary);
  rig.effects.setRotorSpeed(fast);
  rig.effects.setBrilliance(true);
  rig.keyDown(0, 69);
  // One second is rendered and dropped, so the attack and the output fade-in stay out of the
  // measurement.
  rig.render(44100);
  std::vector<float> out = rig.render(frames);
  if (right != nullptr) *right = rig.lastRight;
  return out;
}

// The frequency of each cycle (between upward zero crossings), with the
// time of its middle in samples.
struct CycleFrequencies {
  std::vector<double> time, hz;
};
// Yields one entry fewer than there are upward crossings, so fewer than two crossings give an
// empty result. Crossings 100 samples apart at 44100 read as 441 Hz.
CycleFrequencies cycleFrequencies(const std::vector<float>& x, double rate) {
  std::vector<double> t;
  for (std::size_t i = 1; i < x.size(); ++i) {
    // Linear interpolation places the crossing between samples: -0.1 followed by 0.3 gives a
    // fraction of 0.25. Whole-sample positions would be too coarse for deviations of a few cents.
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) t.push_back((i - 1) + x[i - 1] / (x[i - 1] - x[i]));
  }
  CycleFrequencies c;
  for (std::size_t k = 1; k < t.size(); ++k) {
    c.time.push_back(0.5 * (t[k] + t[k - 1]));
    c.hz.push_back(rate / (t[k] - t[k - 1]));
  }
  return c;
}

// Amplitude of the component at `hz` of the cycle frequencies' deviation
// from their mean, in cents.
double pitchModulation(const std::vector<float>& x, double rate, double hz) {
  // Correlates the deviation with a cosine and a sine at `hz`, which makes the result independent
  // of the vibrato's phase. Without any complete cycle the mean is NaN, and so is the result,
  // which fails the comparisons made on it.
  const CycleFrequencies c = cycleFrequencies(x, rate);
  double mean = 0.0;
  for (double f : c.hz) mean += f;
  mean /= static_cast<double>(c.hz.size());
  double re = 0.0, im = 0.0;
  for (std::size_t k = 0; k < c.hz.size(); ++k) {
    const double dev = 1200.0 * std::log2(c.hz[k] / mean);
    const double phase = 2.0 * M_PI * hz * c.time[k] / rate;
    re += dev * std::cos(phase);
    im += dev * std::sin(phase);
  }
  // A sinusoid of amplitude A correlates to about A*N/2 over N cycles, so 2/N restores A in cents.
  return 2.0 * std::hypot(re, im) / static_cast<double>(c.hz.size());
}

TEST(OrganEffects, VibratoSweepsThePitchOfAHeldToneAtItsRate) {
  // Two seconds hold 13.6 sweeps at 6.8 Hz, enough to keep 4 and 10 Hz well clear of the peak.
  const int frames = 88200;
  const double none = pitchModulation(heldTone(0.0f, false, false, false, frames), 44100, 6.8);
  const double small = pitchModulation(heldTone(0.2f, false, false, false, frames), 44100, 6.8);
  const double normal = pitchModulation(heldTone(0.4f, false, false, false, frames), 44100, 6.8);
  const double both = pitchModulation(heldTone(0.6f, false, false, false, frames), 44100, 6.8);
  EXPECT_LT(none, 0.2);
  EXPECT_GT(small, 5.0 * none);
  EXPECT_GT(normal, 1.5 * small);
  EXPECT_GT(both, 1.2 * normal);
  // The sweep is at 6.8 Hz, not elsewhere: the strongest rate between 4
  // and 10 Hz lies within 0.05 Hz of it.
  const std::vector<float> swept = heldTone(0.4f, false, false, false, frames);
  EXPECT_GT(normal, 4.0 * pitchModulation(swept, 44100, 4.0));
  EXPECT_GT(normal, 4.0 * pitchModulation(swept, 44100, 10.0));
  double strongest = 0.0, strongestHz = 0.0;
  for (double hz = 4.0; hz <= 10.0; hz += 0.02) {
    const double m = pitchModulation(swept, 44100, hz);
    if (m > strongest) {
      strongest = m;
      strongestHz = hz;
    }
  }
  EXPECT_NEAR(strongestHz, 6.8, 0.05);
  // Chorus: left and right differ.
  std::vector<float> right;
  const std::vector<float> left = heldTone(0.4f, true, false, false, 8192, &right);
  double diff = 0.0;
  for (std::size_t i = 0; i < left.size(); ++i) diff += std::fabs(left[i] - right[i]);
  EXPECT_GT(diff / left.size(), 1e-4);
}

TEST(OrganEffects, RotaryModulatesTheLevelOfAHeldTone) {
  // Envelope of 10 ms windows: the rotating horn and drum make it throb.
  auto swing = [](const std::vector<float>& x) {
    double lo = 1e9, hi = 0.0;
    // Steps through whole windows of 441 samples, 10 ms at 44100, and drops a shorter remainder.
    for (std::size_t w = 0; w + 441 <= x.size(); w += 441) {
      const double r = rms(x, w, w + 441);
      lo = std::min(lo, r);
      hi = std::max(hi, r);
    }
    return 20.0 * std::log10(hi / lo);
  };
  // A window holds 4.4 cycles of the 440 Hz tone, not a whole number, so even a steady tone
  // ripples slightly; hence 0.5 dB rather than zero.
  EXPECT_LT(swing(heldTone(0.0f, false, false, false, 88200)), 0.5);
  EXPECT_GT(swing(heldTone(0.0f, false, true, true, 88200)), 2.0);
  EXPECT_GT(swing(heldTone(0.0f, false, true, false, 88200)), 1.0);
}

bool finiteAndNormal(const std::vector<float>& x) {
  for (float v : x) {
    if (!std::isfinite(v)) return false;
    // Exact zero passes; only nonzero values below the smallest normal float count as denormal.
    // Such values can slow arithmetic greatly on many processors.
    if (v != 0.0f && std::fabs(v) < FLT_MIN) return false;
  }
  return true;
}

bool stateIsNormal(double v) {
  return std::isfinite(v) && (v == 0.0 || std::fabs(v) >= DBL_MIN);
}

// The parameter is the sample rate in Hz.
class LongSilence : public ::testing::TestWithParam<float> {};

TEST_P(LongSilence, StaysFiniteWithoutDenormalsWithEveryEffectOn) {
  const float rate = GetParam();
  OrganRig rig(rate);
  rig.rawOutput = false;
  for (int i = 0; i < 9; ++i) rig.upper().setUpperDrawbar(i, 8.0f);
  rig.upper().setPerc2ndHarmonic(true);
  rig.upper().setKeyClick(true);
  rig.effects.setVibratoNormal(true);
  rig.effects.setVibratoChorus(true);
  rig.effects.setOverdrive(true);
  rig.effects.setSaturation(1.0f);
  rig.effects.setRotator(true);
  rig.effects.setRotorSpeed(true);
  rig.effects.setReverb1(true);
  rig.effects.setReverb2(true);
  for (int n : {48, 55, 60, 64, 67}) rig.keyDown(0, n);
  ASSERT_TRUE(finiteAndNormal(rig.render(static_cast<int>(rate))));
  for (int n : {48, 55, 60, 64, 67}) rig.keyUp(0, n);
  // Three minutes of silence.
  const int block = 512;
  // Each pass renders one second, so a failure names the second in which a decaying tail first
  // went wrong.
  for (int s = 0; s < 180; ++s) {
    ASSERT_TRUE(finiteAndNormal(rig.render(static_cast<int>(rate), block))) << "second " << s;
  }
  EXPECT_TRUE(rig.effects.isIdle());
  // The output can be exact zero while filter memories still hold tiny values, so the internal
  // state is checked as well.
  const CRotary& rot = rig.effects.getRotary();
  for (double v : {rot.in1, rot.in2, rot.lp1, rot.lp2}) EXPECT_TRUE(stateIsNormal(v));
  for (double v : rig.effects.getVibrato().ring) EXPECT_TRUE(stateIsNormal(v));
  // Sound comes back at once.
  rig.keyDown(0, 60);
  const std::vector<float> back = rig.render(8192);
  EXPECT_FALSE(rig.effects.isIdle());
  // The first 4096 frames are skipped to leave room for the attack.
  EXPECT_GT(rms(back, 4096, 8192), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Rates, LongSilence,
                         ::testing::Values(22050.0f, 44100.0f, 96000.0f, 192000.0f));

TEST(OrganEffects, IdleKeepsTheRotorsTurning) {
  // Two sections, one idle, one fed exact silence through the effects:
  // their rotor angles agree.
  OrganEffects idle, busy;
  idle.setRotorSpeed(true);
  busy.setRotorSpeed(true);
  Block b(256);
  for (int i = 0; i < 1200; ++i) b.run(idle);
  ASSERT_TRUE(idle.isIdle());
  // Only the rotary of `busy` is run, called directly so that no idle shortcut can apply. The cast
  // is needed because the getter returns a const reference.
  CRotary& reference = const_cast<CRotary&>(busy.getRotary());
  std::vector<float> z(256, 0.0f), o1(256), o2(256);
  float* in[2] = {z.data(), z.data()};
  float* out[2] = {o1.data(), o2.data()};
  // The same 1200 blocks of 256 frames as above, so both rotors cover 307200 samples from the same
  // start.
  for (int i = 0; i < 1200; ++i) reference.Rotary(in, out, 256, false);
  EXPECT_NEAR(idle.getRotary().hornAngle, reference.hornAngle, 1e-9);
  EXPECT_NEAR(idle.getRotary().drumSpeed, reference.drumSpeed, 1e-12);
}

}  // namespace

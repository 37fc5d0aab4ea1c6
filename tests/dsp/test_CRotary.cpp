#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CRotary.h"
#include "SignalTestSupport.h"

using namespace signal_test;

namespace {

// The same signal on both inputs.
Stereo run(CRotary& rot, const std::vector<float>& x, int block, bool write = true) {
  return runBlocks(x, x, block,
                   [&](float** in, float** out, int m) { rot.Rotary(in, out, m, write); });
}

// A sine of the given period in samples, at half scale unless told.
std::vector<float> tone(int n, double periodSamples, double amp = 0.5) {
  return signal_test::sine(n, 1.0, periodSamples, amp);
}

// Settings applied and both rotors already at their target speed.
void spunUp(CRotary& rot) {
  rot.updateRotary();
  rot.hornSpeed = rot.hornTarget;
  rot.drumSpeed = rot.drumTarget;
}

// Amplitude and phase of a signal against a sine of `period` samples, one
// value per whole period.
struct Demod {
  std::vector<double> amp, phase;
};
Demod demodulate(const std::vector<float>& y, int period, int from) {
  Demod d;
  for (int s = from; s + period <= static_cast<int>(y.size()); s += period) {
    double I = 0.0, Q = 0.0;
    for (int i = 0; i < period; ++i) {
      const double th = 2.0 * kPi * (s + i) / period;
      I += y[s + i] * std::sin(th);
      Q += y[s + i] * std::cos(th);
    }
    d.amp.push_back(std::hypot(I, Q) * 2.0 / period);
    d.phase.push_back(std::atan2(Q, I));
  }
  return d;
}

// Frequency (cycles per entry) of a periodic sequence from its upward
// crossings of the mean.
double crossingRate(const std::vector<double>& v) {
  double mean = 0.0;
  for (double e : v) mean += e;
  mean /= v.size();
  int first = -1, last = -1, count = 0;
  for (size_t i = 1; i < v.size(); ++i) {
    if (v[i - 1] < mean && v[i] >= mean) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
      ++count;
    }
  }
  return count > 1 ? (count - 1.0) / (last - first) : 0.0;
}

double modulationDepth(const std::vector<double>& v) {
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return (*hi - *lo) / (*hi + *lo);
}

// Largest phase step between periods: the Doppler frequency deviation.
double maxPhaseStep(const std::vector<double>& phase) {
  double m = 0.0;
  for (size_t i = 1; i < phase.size(); ++i) {
    double d = phase[i] - phase[i - 1];
    d = std::remainder(d, 2.0 * kPi);
    m = std::max(m, std::fabs(d));
  }
  return m;
}

}  // namespace

TEST(CRotary, DerivedValuesFromDefaults) {
  CRotary rot(44100.0f);
  EXPECT_TRUE(rot.dirty);
  EXPECT_FLOAT_EQ(static_cast<float>(rot.hornAngle), 1.6f);
  EXPECT_EQ(rot.drumAngle, 0.0);
  rot.updateRotary();
  EXPECT_FALSE(rot.dirty);
  EXPECT_NEAR(rot.hornDepth, 0.49 * 44100.0 / 760.0, 1e-3);
  EXPECT_NEAR(rot.hornDepth, 28.43, 0.01);
  EXPECT_NEAR(rot.crossCoeff, 0.8890, 1e-4);
  EXPECT_NEAR(rot.gain, 0.4, 1e-12);
  EXPECT_NEAR(rot.hornWidth, 0.49, 1e-6);
  EXPECT_NEAR(rot.drumWidth, 0.25, 1e-6);
  EXPECT_NEAR(rot.hornThrobLevel, 0.9 * 0.4 * 0.36, 1e-6);
  EXPECT_NEAR(rot.drumThrobLevel, 0.9 * 0.4 * 0.36, 1e-6);
  // Speed 0.66 selects the fast rotors; speedAdj 0.5 gives them in Hz.
  const double perHz = 2.0 * kPi / 44100.0;
  EXPECT_NEAR(rot.hornTarget, 6.4 * perHz, 1e-7);
  EXPECT_NEAR(rot.drumTarget, 5.31 * perHz, 1e-7);
  EXPECT_NEAR(rot.hornInertia, std::pow(10.0, -1.0 / 44100.0 / 0.09), 1e-12);
  EXPECT_NEAR(rot.inCoeff, 2.0 * std::sin(5340.707511102661 / 44100.0), 1e-6);
  EXPECT_NEAR(rot.inFeedback, 0.8 / (1.0 - rot.inCoeff) + 0.8, 1e-5);

  rot.setSpeed(0);
  EXPECT_TRUE(rot.dirty);
  rot.updateRotary();
  EXPECT_NEAR(rot.hornTarget, 0.66 * perHz, 1e-8);
  EXPECT_NEAR(rot.drumTarget, 0.49 * perHz, 1e-8);
  EXPECT_NEAR(rot.drumInertia, std::pow(10.0, -1.0 / 44100.0 / 0.27), 1e-12);

  struct G {
    float output;
    double gain;
  };
  for (const G g : {G{0.0f, 0.04}, G{0.5f, 0.4}, G{1.0f, 4.0}}) {
    rot.setOutput(g.output);
    rot.updateRotary();
    EXPECT_NEAR(rot.gain, g.gain, 1e-6) << g.output;
  }
}

TEST(CRotary, HornDepthPerRateBand) {
  struct Case {
    float sr;
    float hiDepth;
    double depth;
  };
  const Case cases[] = {
      {44100.0f, 0.7f, 0.49 * 44100 / 760.0},
      {48000.0f, 1.0f, 48000 / 760.0},
      {96000.0f, 1.0f, 96000 / 1350.0},
      {192000.0f, 1.0f, 192000 / 1940.0},
      // Beyond 194 kHz the formula would pass 100 samples: held at 99.
      {352800.0f, 1.0f, 99.0},
      {384000.0f, 1.0f, 99.0},
      {44100.0f, 2.0f, 99.0},
  };
  for (const Case& k : cases) {
    CRotary rot(k.sr);
    rot.setHiDepth(k.hiDepth);
    rot.updateRotary();
    EXPECT_NEAR(rot.hornDepth, k.depth, 1e-3) << k.sr;
    EXPECT_LT(rot.hornDepth, 100.0);
  }
}

// Deep horn at the highest rates: the Doppler read must stay in the ring
// (the sanitizer build catches any read outside it) and the output finite.
TEST(CRotary, DeepHornAtHighRatesStaysInsideTheLine) {
  for (float sr : {192000.0f, 352800.0f, 384000.0f}) {
    CRotary rot(sr);
    rot.setHiDepth(1.0f);
    rot.setHiThrob(1.0f);
    rot.setSpeedAdj(1.0f);
    const Stereo s = run(rot, tone(static_cast<int>(sr / 2), sr / 3000.0, 1.0), 256);
    for (size_t i = 0; i < s.l.size(); ++i) {
      ASSERT_TRUE(std::isfinite(s.l[i]) && std::isfinite(s.r[i])) << sr;
      ASSERT_LT(std::fabs(s.l[i]), 10.0f);
    }
  }
}

// A horn depth that is not a number still reads inside the line.
TEST(CRotary, HornDepthNotANumberStaysInsideTheLine) {
  CRotary rot(44100.0f);
  rot.setHiDepth(std::nanf(""));
  const Stereo s = run(rot, tone(4000, 37.0), 256);
  for (size_t i = 0; i < s.l.size(); ++i)
    ASSERT_TRUE(std::isfinite(s.l[i]) && std::isfinite(s.r[i])) << i;
}

// 2 sin(5340.7 / sr) reaches 1 at about 10.2 kHz, passes its top at 3400 Hz
// and is negative between 850 and 1700 Hz; the filter must stay finite and
// bounded at every rate a host may set.
TEST(CRotary, InputFilterStaysStableAtLowRates) {
  for (float sr : {800.0f, 850.0f, 1000.0f, 1200.0f, 1500.0f, 1700.0f, 2000.0f, 3000.0f, 3400.0f,
                   8000.0f, 10000.0f, 10200.0f, 10201.0f, 10500.0f, 11025.0f}) {
    CRotary rot(sr);
    rot.updateRotary();
    EXPECT_GT(rot.inCoeff, 0.0f) << sr;
    EXPECT_LT(rot.inCoeff, 1.0f) << sr;
    EXPECT_TRUE(std::isfinite(rot.inFeedback)) << sr;
    const std::vector<float> x = noiseBlock(static_cast<int>(sr) * 2, 1);
    const Stereo s = run(rot, x, 512);
    for (size_t i = 0; i < s.l.size(); ++i)
      ASSERT_TRUE(std::isfinite(s.l[i]) && std::fabs(s.l[i]) < 8.0f && std::isfinite(s.r[i]) &&
                  std::fabs(s.r[i]) < 8.0f)
          << sr << " at " << i;
  }
}

// Rotor advance over one block, in units of the (steady) speed: 32 at every
// update, which falls on every 33rd sample from the block start, plus the
// samples since the last update.
TEST(CRotary, UpdatesEvery33SamplesFromTheBlockStart) {
  struct Case {
    int n;
    int advance;
  };
  const Case cases[] = {{1, 32},  {2, 33},  {32, 63}, {33, 64},
                        {34, 64}, {66, 96}, {67, 96}, {256, 280}};
  for (const Case& k : cases) {
    CRotary rot(44100.0f);
    spunUp(rot);
    const double horn0 = rot.hornAngle, drum0 = rot.drumAngle;
    run(rot, std::vector<float>(k.n, 0.0f), k.n);
    EXPECT_NEAR(rot.hornAngle, horn0 + k.advance * rot.hornSpeed, 1e-9) << k.n;
    EXPECT_NEAR(rot.drumAngle, drum0 + k.advance * rot.drumSpeed, 1e-9) << k.n;
  }
  // Blocks of one sample: 32 x speed per sample.
  CRotary rot(44100.0f);
  spunUp(rot);
  const double horn0 = rot.hornAngle;
  run(rot, std::vector<float>(10, 0.0f), 1);
  EXPECT_NEAR(rot.hornAngle, horn0 + 320 * rot.hornSpeed, 1e-9);
}

TEST(CRotary, EmptyBlockChangesNothing) {
  CRotary rot(44100.0f);
  spunUp(rot);
  run(rot, tone(100, 20.0), 100);
  const double angle = rot.hornAngle;
  const int wp = rot.hornWritePos;
  float* none[2] = {nullptr, nullptr};
  rot.Rotary(none, none, 0, true);
  EXPECT_EQ(rot.hornAngle, angle);
  EXPECT_EQ(rot.hornWritePos, wp);
}

namespace {
class CountingRotary : public CRotary {
 public:
  using CRotary::CRotary;
  void updateRotary() override {
    ++updates;
    CRotary::updateRotary();
  }
  int updates = 0;
};
}  // namespace

TEST(CRotary, SettersMarkDirtyAndTheNextBlockUpdatesOnce) {
  CountingRotary rot(44100.0f);
  const std::vector<float> x(64, 0.0f);
  run(rot, x, 64);
  run(rot, x, 64);
  EXPECT_EQ(rot.updates, 1);
  void (CRotary::*setters[])(float) = {
      &CRotary::setOutput,  &CRotary::setCrossOver, &CRotary::setHiWidth,  &CRotary::setHiDepth,
      &CRotary::setHiThrob, &CRotary::setLoWidth,   &CRotary::setSpeedAdj, &CRotary::setLoThrob};
  int expected = 1;
  for (auto set : setters) {
    (rot.*set)(0.3f);
    rot.setHiWidth(0.3f);
    run(rot, x, 64);
    EXPECT_EQ(rot.updates, ++expected);
  }
  rot.setSpeed(1);
  rot.SetFrequencies(48000.0f);
  EXPECT_EQ(rot.hornSpeed, 0.0);
  EXPECT_EQ(rot.drumSpeed, 0.0);
  run(rot, x, 64);
  EXPECT_EQ(rot.updates, expected + 1);
}

TEST(CRotary, WriteFalseKeepsOutputsButAdvancesState) {
  const std::vector<float> x = tone(5000, 37.0);
  CRotary a(44100.0f), b(44100.0f);
  std::vector<float> keepL(5000, 3.0f), keepR(5000, -3.0f);
  for (int pos = 0; pos < 5000; pos += 500) {
    float* in[2] = {const_cast<float*>(x.data()) + pos, const_cast<float*>(x.data()) + pos};
    float* out[2] = {keepL.data() + pos, keepR.data() + pos};
    b.Rotary(in, out, 500, false);
  }
  run(a, x, 500, true);
  for (int i = 0; i < 5000; ++i) ASSERT_TRUE(keepL[i] == 3.0f && keepR[i] == -3.0f);
  EXPECT_EQ(a.hornAngle, b.hornAngle);
  EXPECT_EQ(a.lp2, b.lp2);
  EXPECT_EQ(a.in2, b.in2);
  EXPECT_EQ(a.hornWritePos, b.hornWritePos);
  for (int i = 0; i < CRotary::kHornRing; ++i) ASSERT_EQ(a.hornLine[i], b.hornLine[i]);
  const std::vector<float> more = tone(2000, 53.0);
  const Stereo sa = run(a, more, 400), sb = run(b, more, 400);
  EXPECT_EQ(sa.l, sb.l);
  EXPECT_EQ(sa.r, sb.r);
}

TEST(CRotary, DryInputAddedAtSevenTenths) {
  // Silence into the rotors (opposite channels cancel in the mono sum).
  CRotary rot(44100.0f);
  std::vector<float> l(300), r(300), ol(300), orr(300);
  for (int i = 0; i < 300; ++i) l[i] = static_cast<float>(std::sin(i * 0.3)), r[i] = -l[i];
  float* in[2] = {l.data(), r.data()};
  float* out[2] = {ol.data(), orr.data()};
  rot.Rotary(in, out, 300, true);
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(ol[i], l[i] * 0.7f);
    ASSERT_EQ(orr[i], r[i] * 0.7f);
  }
}

// The rotor part of the output: the output minus the dry 0.7 x input.
std::vector<float> wet(const Stereo& s, const std::vector<float>& x) {
  std::vector<float> w(x.size());
  for (size_t i = 0; i < x.size(); ++i) w[i] = s.l[i] - x[i] * 0.7f;
  return w;
}

// Horn effects alone: the derived values are those of the class except that
// the crossover is shut (coefficient 1), so the whole signal goes to the horn
// and the drum is silent; no panning.
class HornOnlyRotary : public CRotary {
 public:
  HornOnlyRotary(float sr, int fast, float hiThrob, float hiDepth) : CRotary(sr) {
    setSpeed(fast);
    setHiWidth(0.0f);
    setLoWidth(0.0f);
    setHiThrob(hiThrob);
    setHiDepth(hiDepth);
  }
  void updateRotary() override {
    CRotary::updateRotary();
    crossCoeff = 1.0;
  }
};

// Horn turns per second for blocks of 330 samples: 352 rotor steps per block.
double hornHz(int fast) {
  return (fast ? 6.4 : 0.66) * 352.0 / 330.0;
}

// A spun-up horn-only rotary at 44100 Hz on a tone of `period` samples, in
// blocks of 330: its output, the demodulated rotor part and its horn depth.
struct HornRun {
  Stereo out;
  Demod wet;
  double hornDepth;
};
HornRun hornRun(int fast, float hiThrob, float hiDepth, int period, double seconds) {
  HornOnlyRotary rot(44100.0f, fast, hiThrob, hiDepth);
  spunUp(rot);
  const std::vector<float> x = tone(static_cast<int>(44100.0 * seconds), period);
  const Stereo s = run(rot, x, 330);
  return {s, demodulate(wet(s, x), period, 4096), rot.hornDepth};
}

// Horn throb: the level of a treble tone swings once per horn turn by
// 0.9 x hiThrob^2 around its mean.
TEST(CRotary, AmplitudeModulationAtSlowAndFast) {
  const float sr = 44100.0f;
  const int period = 16;  // 2756 Hz tone
  for (int fast : {0, 1}) {
    const HornRun h = hornRun(fast, 0.6f, 0.0f, period, fast ? 2.0 : 6.0);
    EXPECT_EQ(h.out.l, h.out.r);  // no panning
    EXPECT_NEAR(crossingRate(h.wet.amp) * sr / period, hornHz(fast), 0.02 * hornHz(fast))
        << "fast " << fast;
    EXPECT_NEAR(modulationDepth(h.wet.amp), 0.9 * 0.36, 0.02) << "fast " << fast;
  }
  EXPECT_LT(modulationDepth(hornRun(1, 0.0f, 0.0f, period, 1.0).wet.amp), 1e-3);
}

// Doppler: the horn signal plus its copy delayed by d samples has the phase
// -omega d / 2, so a low tone's phase reveals the delay, swept from 0 to
// twice the horn depth (56.9 samples at hiDepth 0.7) once per turn. The largest phase
// step per tone period, the frequency deviation, scales with the horn speed.
TEST(CRotary, DopplerModulationAtSlowAndFast) {
  const float sr = 44100.0f;
  const int period = 128;  // 344.5 Hz: half the largest delay stays under a quarter period
  const double omega = 2.0 * kPi / period;
  double step[2];
  for (int fast : {0, 1}) {
    const HornRun h = hornRun(fast, 0.0f, 0.7f, period, fast ? 2.0 : 6.0);
    const Demod& d = h.wet;
    std::vector<double> delay(d.phase.size());
    double unwrapped = d.phase[0];
    for (size_t i = 0; i < d.phase.size(); ++i) {
      if (i > 0) unwrapped += std::remainder(d.phase[i] - d.phase[i - 1], 2.0 * kPi);
      delay[i] = -2.0 * unwrapped / omega;
    }
    const auto [lo, hi] = std::minmax_element(delay.begin(), delay.end());
    EXPECT_NEAR(*hi - *lo, 2.0 * h.hornDepth, 0.02 * 2.0 * h.hornDepth) << "fast " << fast;
    EXPECT_NEAR(2.0 * h.hornDepth, 56.86, 0.01);
    EXPECT_NEAR(crossingRate(delay) * sr / period, hornHz(fast), 0.03 * hornHz(fast))
        << "fast " << fast;
    step[fast] = maxPhaseStep(d.phase);
  }
  EXPECT_NEAR(step[1] / step[0], 6.4 / 0.66, 0.1 * 6.4 / 0.66);

  EXPECT_LT(maxPhaseStep(hornRun(1, 0.0f, 0.0f, period, 1.0).wet.phase), 1e-5);
}

// Slow to fast: each update moves the speed toward the target by 1 - inertia;
// the horn (inertia 0.09 s) gets there sooner than the drum (0.14 s).
TEST(CRotary, AccelerationFromSlowToFast) {
  const float sr = 44100.0f;
  CRotary rot(sr);
  rot.setSpeed(0);
  spunUp(rot);
  const double hornSlow = rot.hornTarget, drumSlow = rot.drumTarget;
  rot.setSpeed(1);
  const int n = 44100;  // one block: ceil(44100 / 33) updates
  const int updates = (n + 32) / 33;
  run(rot, std::vector<float>(n, 0.0f), n);
  const double hornFast = rot.hornTarget, drumFast = rot.drumTarget;
  EXPECT_NEAR(rot.hornSpeed, hornFast + (hornSlow - hornFast) * std::pow(rot.hornInertia, updates),
              1e-12);
  EXPECT_NEAR(rot.drumSpeed, drumFast + (drumSlow - drumFast) * std::pow(rot.drumInertia, updates),
              1e-12);
  const double hornDone = (rot.hornSpeed - hornSlow) / (hornFast - hornSlow);
  const double drumDone = (rot.drumSpeed - drumSlow) / (drumFast - drumSlow);
  EXPECT_NEAR(hornDone, 1.0 - std::pow(10.0, -updates / 44100.0 / 0.09), 1e-9);
  EXPECT_GT(hornDone, drumDone);
  EXPECT_GT(drumDone, 0.3);

  // Heard on a treble tone: the throb rate climbs from the first seconds to the last.
  HornOnlyRotary heard(sr, 0, 0.6f, 0.0f);
  spunUp(heard);
  heard.setSpeed(1);
  const std::vector<float> x = tone(44100 * 6, 16);
  const Stereo s = run(heard, x, 330);
  const Demod d = demodulate(wet(s, x), 16, 0);
  const int perSecond = 44100 / 16;
  const std::vector<double> early(d.amp.begin() + perSecond / 4, d.amp.begin() + 5 * perSecond / 4);
  const std::vector<double> late(d.amp.begin() + 4 * perSecond, d.amp.begin() + 6 * perSecond);
  const double rEarly = crossingRate(early) * sr / 16, rLate = crossingRate(late) * sr / 16;
  EXPECT_LT(rEarly, 0.8 * rLate);
  EXPECT_NEAR(rLate, hornHz(1), 0.05 * hornHz(1));
}

class CRotaryRates : public ::testing::TestWithParam<float> {};

// A loud burst, then silence in short and in long blocks. The filters settle
// within a second (the input filter into a limit cycle near 1e-10, the
// crossover to exact zero); the long run checks that nothing drifts from
// there. The highest rates, where the horn depth is held, run shorter.
TEST_P(CRotaryRates, FiniteAndNormalInLongSilenceAfterABurst) {
  const float sr = GetParam();
  CRotary rot(44100.0f);
  rot.SetFrequencies(sr);
  rot.setHiDepth(1.0f);
  const long seconds = sr > 100000.0f ? 5 : 20;
  for (int block : {256, 8192}) {
    for (BurstThenSilence feed(sr, seconds, block, 4.0f, 17, RightInput::SameAsLeft);
         feed.next();) {
      rot.Rotary(feed.io(), feed.io(), block, true);
      int bad = feed.abnormalOutputs();
      for (double v : {rot.lp1, rot.lp2, rot.in1, rot.in2}) bad += abnormal(v);
      for (int i = 0; i < CRotary::kHornRing; i += 7) bad += abnormal(rot.hornLine[i]);
      ASSERT_EQ(bad, 0) << "block " << block << " at " << feed.time() << " s";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, CRotaryRates,
                         ::testing::Values(22050.0f, 44100.0f, 96000.0f, 192000.0f, 384000.0f));

// Turning the rotors without audio matches what Rotary does to them on the
// same blocks, for block lengths on and around the 33-sample update step.
TEST(CRotary, AdvanceRotorsTurnsThemAsTheAudioPathDoes) {
  for (int block : {1, 32, 33, 34, 256, 1000}) {
    CRotary played(44100.0f), turned(44100.0f);
    played.setSpeed(1);
    turned.setSpeed(1);
    std::vector<float> silence(static_cast<std::size_t>(block), 0.0f), out(silence);
    float* in[2] = {silence.data(), silence.data()};
    float* outs[2] = {out.data(), out.data()};
    for (int b = 0; b < 50; ++b) {
      if (b == 25) {
        played.setSpeed(0);
        turned.setSpeed(0);
      }
      played.Rotary(in, outs, block, false);
      turned.advanceRotors(block);
    }
    EXPECT_DOUBLE_EQ(turned.hornAngle, played.hornAngle) << block;
    EXPECT_DOUBLE_EQ(turned.drumAngle, played.drumAngle) << block;
    EXPECT_DOUBLE_EQ(turned.hornSpeed, played.hornSpeed) << block;
    EXPECT_DOUBLE_EQ(turned.drumSpeed, played.drumSpeed) << block;
  }
}

/*
 * Drives a tone generator through its setters and checks what its getters, wavetables, wheel
 * lookup, mixer and noise source return. Each test builds its own generator, so state carries over
 * only from step to step inside a test, where the order of calls matters. The expected numbers fix
 * the mapping from control values to internal levels, and the waveform test recomputes the tables
 * from sums of sines. Out-of-range indexes are part of the contract: lookups give null or 0 and
 * writes have no effect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OrganToneGenerator.h"

namespace {

TEST(OrganToneGenerator, DecayTimeCoefficient) {
  OrganToneGenerator t;
  struct Case {
    float v;
    float decay;
  };
  // From 0.002 up the expected values fit 0.0004 * (1 - v): 0.002 gives 0.0003992, 0.5 gives
  // 0.0002 and 1 gives 0. At 0.001 and below the coefficient is 0.02 instead, fifty times larger.
  for (const Case c : {Case{0.0f, 0.02f}, Case{0.001f, 0.02f}, Case{0.002f, 0.0003992f},
                       Case{0.5f, 0.0002f}, Case{1.0f, 0.0f}}) {
    t.setDecayTime(c.v);
    EXPECT_NEAR(t.getDecayTime(), c.decay, 1e-9) << "v " << c.v;
  }
}

TEST(OrganToneGenerator, PercussionLevelFollowsSwitchesAndTab) {
  OrganToneGenerator t;
  // Not available until the drawbar tab is chosen.
  t.setPerc2ndHarmonic(true);
  EXPECT_EQ(t.getPercLevel(), 0.0f);
  t.setUpperPresetTab(0);
  EXPECT_TRUE(t.getPercEnabled());
  EXPECT_FLOAT_EQ(t.getPercLevel(), 0.34f);
  t.setPerc3rdHarmonic(true);
  // Both harmonics together scale the level by 0.8: 0.8 * 0.34 = 0.272. Soft then replaces 0.34
  // with 0.13 and keeps the factor, until one harmonic is switched off.
  EXPECT_FLOAT_EQ(t.getPercLevel(), 0.272f);
  t.setPercSoft(true);
  EXPECT_FLOAT_EQ(t.getPercLevel(), 0.8f * 0.13f);
  t.setPerc2ndHarmonic(false);
  EXPECT_FLOAT_EQ(t.getPercLevel(), 0.13f);
  t.setPerc3rdHarmonic(false);
  EXPECT_FLOAT_EQ(t.getPercLevel(), 0.13f);  // neither harmonic: the plain level
  // Tab 0 still gave 0.13 with both harmonics off, so the zero level here comes from the tab
  // alone.
  for (int tab : {1, 2, 3, 4}) {
    t.setUpperPresetTab(tab);
    EXPECT_FALSE(t.getPercEnabled());
    EXPECT_EQ(t.getPercLevel(), 0.0f) << "tab " << tab;
    EXPECT_EQ(t.getUpperPresetTab(), tab);
  }
  // Tab 4 is still selected: the decay follows its switch even while percussion is disabled.
  t.setPercFastDecay(true);
  EXPECT_EQ(t.getPercDecay(), 2000.0f);
  t.setPercFastDecay(false);
  EXPECT_EQ(t.getPercDecay(), 7000.0f);
}

TEST(OrganToneGenerator, WaveformsFollowTheHarmonicLevel) {
  OrganToneGenerator t;
  t.setHarmLevel(0.0f);
  EXPECT_FLOAT_EQ(t.getHarmLevel(), 0.2f);
  std::vector<std::vector<float>> low;
  for (int w = 0; w < OrganToneGenerator::kWaveforms; ++w) {
    const float* p = t.getWaveform(static_cast<OrganToneGenerator::Waveform>(w));
    // Copied, so these values stay available for comparison after the level changes, even if the
    // tables are rewritten in place.
    low.emplace_back(p, p + 512);
  }
  t.setHarmLevel(1.0f);
  EXPECT_FLOAT_EQ(t.getHarmLevel(), 3.0f);
  const double step = 2.0 * M_PI / 511.0;
  for (int i = 0; i < 512; i += 37) {
    const double x = i * step;
    auto s = [x](int n) { return std::sin(n * x); };
    // A is fixed, B to E take H.
    EXPECT_FLOAT_EQ(t.getWaveform(OrganToneGenerator::kWaveA)[i], low[0][i]);
    EXPECT_FLOAT_EQ(t.getWaveform(OrganToneGenerator::kWaveA)[i],
                    s(1) + 0.01 * s(2) + 0.004 * s(3) + 0.002 * s(4) + 0.001 * s(8));
    EXPECT_NEAR(t.getWaveform(OrganToneGenerator::kWaveB)[i],
                s(1) + 3.0 * (0.08 * s(2) + 0.05 * s(3) + 0.04 * s(4) + 0.02 * s(16)), 1e-6);
    EXPECT_NEAR(low[1][i], s(1) + 0.2 * (0.08 * s(2) + 0.05 * s(3) + 0.04 * s(4) + 0.02 * s(16)),
                1e-6);
    EXPECT_NEAR(t.getWaveform(OrganToneGenerator::kWaveE)[i],
                s(1) + 3.0 * (0.05 * s(2) + 0.01 * s(8)), 1e-6);
  }
  // One cycle over 511 steps: the last entry repeats the first.
  EXPECT_NEAR(t.getWaveform(OrganToneGenerator::kWaveC)[511],
              t.getWaveform(OrganToneGenerator::kWaveC)[0], 1e-6);
}

TEST(OrganToneGenerator, WheelMap) {
  OrganToneGenerator t;
  using G = OrganToneGenerator;
  for (int k = 0; k < 128; ++k) {
    // Compares pointers, not contents: a wheel must be the waveform table itself.
    EXPECT_EQ(t.getWheel(0, k), t.getWaveform(G::kWaveA)) << k;
    const G::Waveform expected = k < 50   ? G::kWaveB
                                 : k < 65 ? G::kWaveC
                                 : k < 80 ? G::kWaveD
                                          : G::kWaveE;
    EXPECT_EQ(t.getWheel(1, k), t.getWaveform(expected)) << k;
    // Buses 2 to 7 are valid indexes without a wheel; 8 and -1 below lie outside the range. Both
    // cases give null.
    for (int b = 2; b < 8; ++b) EXPECT_EQ(t.getWheel(b, k), nullptr);
  }
  EXPECT_EQ(t.getWheel(0, -1), nullptr);
  EXPECT_EQ(t.getWheel(0, 128), nullptr);
  EXPECT_EQ(t.getWheel(8, 0), nullptr);
  EXPECT_EQ(t.getWheel(-1, 0), nullptr);
}

TEST(OrganToneGenerator, DrawbarIndexesOutsideTheManualAreIgnored) {
  OrganToneGenerator t;
  // The upper manual's last drawbar is 8 and the lower's is 6, so 8 is stored while 9, -1 and the
  // lower's 7 are dropped.
  t.setUpperDrawbar(8, 5.0f);
  t.setUpperDrawbar(9, 7.0f);
  t.setUpperDrawbar(-1, 7.0f);
  t.setLowerDrawbar(7, 7.0f);
  EXPECT_EQ(t.getUpperDrawbar(8), 5.0f);
  EXPECT_EQ(t.getUpperDrawbar(9), 0.0f);
  EXPECT_EQ(t.getUpperDrawbar(-1), 0.0f);
  EXPECT_EQ(t.getLowerDrawbar(7), 0.0f);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(t.getLowerDrawbar(i), 0.0f);
}

TEST(OrganToneGenerator, MixReplacesOrAddsAndClearsTheChangedFlag) {
  OrganToneGenerator t;
  // A new generator counts as changed before any setter has run.
  EXPECT_TRUE(t.isChanged());
  std::vector<float> pl{1, 2, 3}, pr{4, 5, 6}, ml{10, 10, 10}, mr{20, 20, 20};
  t.mix(pl.data(), pr.data(), ml.data(), mr.data(), 3, true);
  EXPECT_EQ(ml, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(mr, (std::vector<float>{4, 5, 6}));
  EXPECT_FALSE(t.isChanged());
  // With false the input is added to what the first mix left: 1 + 1 = 2 and 4 + 4 = 8.
  t.mix(pl.data(), pr.data(), ml.data(), mr.data(), 3, false);
  EXPECT_EQ(ml, (std::vector<float>{2, 4, 6}));
  EXPECT_EQ(mr, (std::vector<float>{8, 10, 12}));

  // Every setter that shapes the ring contents marks the change.
  auto marks = [&](auto&& change) {
    // A mix of zero samples touches no buffer but still clears the flag, so each check sees only
    // its own setter's effect.
    t.mix(pl.data(), pr.data(), ml.data(), mr.data(), 0, true);
    change();
    return t.isChanged();
  };
  EXPECT_TRUE(marks([&] { t.setUpperDrawbar(0, 3.0f); }));
  EXPECT_TRUE(marks([&] { t.setLowerDrawbar(0, 3.0f); }));
  EXPECT_TRUE(marks([&] { t.setPedalDrawbar(0.5f); }));
  EXPECT_TRUE(marks([&] { t.setUpperPresetTab(1); }));
  EXPECT_TRUE(marks([&] { t.setLowerPresetTab(1); }));
  // Tab 1 is selected by now, where percussion is unavailable, yet its harmonic switches still
  // mark a change.
  EXPECT_TRUE(marks([&] { t.setPerc2ndHarmonic(true); }));
  EXPECT_TRUE(marks([&] { t.setPerc3rdHarmonic(true); }));
  EXPECT_TRUE(marks([&] { t.setHarmSw(true); }));
  EXPECT_TRUE(marks([&] { t.setHarmLevel(0.3f); }));
  // Key click, decay times and sustain leave the flag clear.
  EXPECT_FALSE(marks([&] { t.setKeyClick(true); }));
  EXPECT_FALSE(marks([&] { t.setDecayTime(0.3f); }));
  EXPECT_FALSE(marks([&] { t.setPercFastDecay(true); }));
  EXPECT_FALSE(marks([&] { t.setSustain(true); }));
}

TEST(OrganToneGenerator, ClickNoiseIsUniformOverItsRange) {
  OrganToneGenerator t;
  t.setManualKind(0);
  int lowest = 32767, highest = 0;
  double sum = 0.0;
  // About six draws for each of the 32768 values, enough to expect both ends to appear. The mean's
  // standard error is near 21, so a tolerance of 150 is wide.
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    const int v = t.nextClickNoise();
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
    sum += v;
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 32767);
  EXPECT_NEAR(sum / n, 16383.5, 150.0);
  // Each manual has its own sequence.
  OrganToneGenerator other;
  other.setManualKind(1);
  t.setManualKind(0);
  int same = 0;
  for (int i = 0; i < 100; ++i) same += t.nextClickNoise() == other.nextClickNoise();
  // Independent sequences would agree about 100 / 32768 times, practically never; the limit of 5
  // leaves room for chance.
  EXPECT_LT(same, 5);
}

TEST(OrganToneGenerator, SettersKeepTheirValues) {
  OrganToneGenerator t;
  t.setKeyClickLevel(0.4f);
  // Unlike the other getters here, this one does not return the argument: 0.4 reads back as 0.5.
  EXPECT_FLOAT_EQ(t.getKeyClickLevel(), 0.5f);
  t.setPedalDrawbar(0.75f);
  EXPECT_EQ(t.getPedalDrawbar(), 0.75f);
  // A small fractional position must come back exactly, neither rounded to a whole step nor taken
  // as 0.
  t.setUpperDrawbar(3, 0.008f);
  EXPECT_EQ(t.getUpperDrawbar(3), 0.008f);
  t.setManualKind(2);
  EXPECT_EQ(t.getManualKind(), 2);
}

}  // namespace

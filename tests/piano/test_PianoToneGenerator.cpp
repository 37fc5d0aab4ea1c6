// The tone generator's tables and switches: the recorded cycles' lengths and
// telling points, the harpsichord pulses, the sine, and the part-buffer mix.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "PianoToneGenerator.h"

namespace {

// A table's points as the integer sample values they were made from.
std::vector<int> samples(const WaveTable& t) {
  // Rounds to the nearest integer because a stored quotient times the scale can land just below a
  // whole number, where a plain cast would lose one.
  std::vector<int> v;
  // Stops at the length, so the guard points behind the cycle stay out; with them the last four
  // values and the counts of the extremes would be wrong.
  for (int i = 0; i < t.length; ++i)
    v.push_back(static_cast<int>(std::lround(t.data[i] * PianoToneGenerator::kRecordedScale)));
  return v;
}

// Expected facts about one recorded cycle: its first eight and last four sample values, and its
// extremes with their zero-based positions.
struct TellingRows {
  int slot;
  int length;
  int lowestNote;
  std::vector<int> first;
  std::vector<int> last;
  int maximum, maximumAt, minimum, minimumAt;
};

// The entries of a row must agree with each other: slot 4 has its maximum 19747 at position 4,
// which is also the fifth value of its first eight.
const TellingRows kRows[] = {
    {0,
     510,
     49,
     {807, 3565, 6145, 8555, 10830, 12938, 14868, 16689},
     {-7964, -5906, -3504, -971},
     27639,
     20,
     -20909,
     447},
    {1,
     255,
     59,
     {2114, 4695, 7087, 9275, 11296, 13153, 14837, 16350},
     {-10741, -7614, -4663, -1895},
     23114,
     74,
     -25881,
     233},
    {2,
     128,
     69,
     {1000, 2200, 3274, 4196, 5000, 5737, 6427, 7072},
     {-4318, -2771, -1349, -70},
     26228,
     33,
     -25877,
     110},
    {3,
     63,
     79,
     {1609, 4273, 6956, 9644, 12335, 14958, 17503, 19944},
     {-8509, -6156, -3545, -754},
     22687,
     9,
     -28380,
     48},
    {4,
     31,
     89,
     {3092, 9465, 15539, 18885, 19747, 19448, 18605, 17532},
     {-16478, -13708, -10039, -5247},
     19747,
     4,
     -27583,
     23},
};

TEST(PianoToneGenerator, RecordedCyclesMeetEveryTellingRow) {
  PianoToneGenerator tones;
  for (const TellingRows& row : kRows) {
    SCOPED_TRACE(row.slot);
    const WaveTable& t = tones.table(row.slot);
    // Fatal, because the fixed positions read below are valid only at this length. A mismatch ends
    // the whole test, so the rows after it go unchecked.
    ASSERT_EQ(t.length, row.length);
    EXPECT_EQ(t.lowestNote, row.lowestNote);
    const std::vector<int> v = samples(t);
    // Every point is an integer sample value over 28000, to float accuracy.
    for (int i = 0; i < t.length; ++i)
      EXPECT_FLOAT_EQ(t.data[i], static_cast<float>(v[i]) / 28000.0f) << i;
    EXPECT_EQ(std::vector<int>(v.begin(), v.begin() + 8), row.first);
    EXPECT_EQ(std::vector<int>(v.end() - 4, v.end()), row.last);
    const auto maxAt = std::max_element(v.begin(), v.end()) - v.begin();
    const auto minAt = std::min_element(v.begin(), v.end()) - v.begin();
    EXPECT_EQ(v[row.maximumAt], row.maximum);
    // max_element gives the first of equal largest points, so a later duplicate would pass here;
    // the count below catches it.
    EXPECT_EQ(maxAt, row.maximumAt);
    EXPECT_EQ(v[row.minimumAt], row.minimum);
    EXPECT_EQ(minAt, row.minimumAt);
    // The extremes are the only points at those values.
    EXPECT_EQ(std::count(v.begin(), v.end(), row.maximum), 1);
    EXPECT_EQ(std::count(v.begin(), v.end(), row.minimum), 1);
    // A cycle of a tone, not an offset: its mean is near zero.
    EXPECT_NEAR(std::accumulate(v.begin(), v.end(), 0.0) / t.length, 0.0, 1.0);
  }
}

// For slot 0, with 510 points, data[510] must equal data[0] and data[511] must equal data[1], so
// code reading just past the end needs no wrap. Each table therefore holds at least length + 2
// points.
TEST(PianoToneGenerator, GuardPointsRepeatTheStartOfEveryTable) {
  PianoToneGenerator tones;
  for (int slot = 0; slot < PianoToneGenerator::kSlotCount; ++slot) {
    const WaveTable& t = tones.table(slot);
    EXPECT_EQ(t.data[t.length], t.data[0]) << slot;
    EXPECT_EQ(t.data[t.length + 1], t.data[1]) << slot;
  }
}

TEST(PianoToneGenerator, SineAndHarpsichordPulses) {
  PianoToneGenerator tones;
  const WaveTable& sine = tones.table(PianoToneGenerator::kSine);
  // With 256 points to the cycle, the quarter is at 64 and the three-quarter point at 192.
  ASSERT_EQ(sine.length, 256);
  EXPECT_EQ(sine.data[0], 0.0f);
  EXPECT_EQ(sine.data[64], 1.0f);
  EXPECT_EQ(sine.data[192], -1.0f);

  struct Pulse {
    int slot, lowestNote;
    // For the high pulse the mean follows from its shape: 0.1 * 0.8 + 0.9 * -0.4 = -0.28.
    double mean;
  };
  // The sources average -0.06 and -0.28; the periodic resampling keeps it.
  for (const Pulse& p : {Pulse{PianoToneGenerator::kLowPulse, 40, -0.06},
                         Pulse{PianoToneGenerator::kHighPulse, 80, -0.28}}) {
    const WaveTable& t = tones.table(p.slot);
    ASSERT_EQ(t.length, 128);
    EXPECT_EQ(t.lowestNote, p.lowestNote);
    // The 0.0 makes the sum run in double; an integer 0 would truncate at every step.
    const double mean = std::accumulate(t.data.get(), t.data.get() + t.length, 0.0) / t.length;
    EXPECT_NEAR(mean, p.mean, 0.005) << p.slot;
  }
  // The high pulse: 0.8 for its first tenth, -0.4 after.
  const WaveTable& high = tones.table(PianoToneGenerator::kHighPulse);
  // A tenth of 128 points is 12.8, so point 6 lies mid-pulse and point 64 far from both edges,
  // where resampling disturbs the levels most.
  EXPECT_NEAR(high.data[6], 0.8f, 0.1f);
  EXPECT_NEAR(high.data[64], -0.4f, 0.05f);
}

TEST(PianoToneGenerator, SwitchesStartOffAndFollowTheirSetters) {
  PianoToneGenerator tones;
  // Lambdas without captures convert to these plain function pointers, so a new switch needs just
  // one more row.
  struct Switch {
    bool (*get)(const PianoToneGenerator&);
    void (*set)(PianoToneGenerator&, bool);
  };
  using T = PianoToneGenerator;
  const Switch switches[] = {
      {[](const T& t) { return t.getSustainPedal(); },
       [](T& t, bool on) { t.setSustainPedal(on); }},
      {[](const T& t) { return t.getPiano(); }, [](T& t, bool on) { t.setPiano(on); }},
      {[](const T& t) { return t.getPianoPP(); }, [](T& t, bool on) { t.setPianoPP(on); }},
      {[](const T& t) { return t.getHarpsi(); }, [](T& t, bool on) { t.setHarpsi(on); }},
      {[](const T& t) { return t.getHarpsiPP(); }, [](T& t, bool on) { t.setHarpsiPP(on); }},
      {[](const T& t) { return t.getLute(); }, [](T& t, bool on) { t.setLute(on); }},
      {[](const T& t) { return t.getOrganMod(); }, [](T& t, bool on) { t.setOrganMod(on); }},
      {[](const T& t) { return t.getAccenter(); }, [](T& t, bool on) { t.setAccenter(on); }},
  };
  for (const Switch& s : switches) EXPECT_FALSE(s.get(tones));
  for (std::size_t i = 0; i < std::size(switches); ++i) {
    switches[i].set(tones, true);
    // Reads all the getters while one switch is on, so a setter that also moves another switch, or
    // a getter wired to the wrong one, fails.
    for (std::size_t j = 0; j < std::size(switches); ++j)
      EXPECT_EQ(switches[j].get(tones), j == i) << i << " " << j;
    // Each round relies on the others being off; a switch left on would fail the next round.
    switches[i].set(tones, false);
  }
}

TEST(PianoToneGenerator, SampleRateLeavesTheTablesAlone) {
  PianoToneGenerator tones;
  // A copy, since a reference would only compare the table with itself.
  std::vector<float> before(tones.table(0).data.get(), tones.table(0).data.get() + 510);
  tones.setSampleRate(48000.0f);
  EXPECT_EQ(tones.getSampleRate(), 48000.0f);
  EXPECT_EQ(std::vector<float>(tones.table(0).data.get(), tones.table(0).data.get() + 510), before);
}

TEST(PianoToneGenerator, MixCopiesForTheFirstPartAndAddsOtherwise) {
  PianoToneGenerator tones;
  // The 9s tell copying from adding: a first part that added would leave 10 rather than 1 in
  // ml[0].
  std::vector<float> pl{1, 2, 3}, pr{4, 5, 6}, ml{9, 9, 9}, mr{9, 9, 9};
  tones.mix(pl.data(), pr.data(), ml.data(), mr.data(), 3, true);
  EXPECT_EQ(ml, pl);
  EXPECT_EQ(mr, pr);
  // The mix still holds the first call's copy, so adding the same part doubles it: 1 + 1 = 2, 2 +
  // 2 = 4, 3 + 3 = 6.
  tones.mix(pl.data(), pr.data(), ml.data(), mr.data(), 3, false);
  EXPECT_EQ(ml, (std::vector<float>{2, 4, 6}));
  EXPECT_EQ(mr, (std::vector<float>{8, 10, 12}));
  tones.mix(pl.data(), pr.data(), ml.data(), mr.data(), 0, true);  // nothing for no frames
  // Had the call copied despite the zero count, ml would be back at 1, 2, 3.
  EXPECT_EQ(ml, (std::vector<float>{2, 4, 6}));
}

}  // namespace

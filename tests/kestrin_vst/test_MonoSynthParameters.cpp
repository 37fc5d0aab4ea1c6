// The 18 parameters (names, labels, displays, what they do to the sound),
// the on-screen key pseudo-parameters and the MIDI map.

#include "KestrinVstTestSupport.h"

#include <limits>

using namespace kestrin_test;

namespace {

// Expected values are compared exactly, so they are formed by multiplying with this rounded
// reciprocal; dividing by 127 could differ in the last bit.
constexpr float kOneOver127 = 1.0f / 127.0f;
constexpr float kOneOver30 = 1.0f / 30.0f;

// Two instances given the same actions render the same samples; the tests
// below compare an action with the one it must be equivalent to.
template <class Setup>
Stereo play(Setup&& setup, int frames = 8 * kBlock) {
  // Each call loads its own instance, so no state passes between two recordings. A failed load
  // returns empty channels, and two empty recordings compare equal, so an equality between
  // recordings needs a separate check that there was sound.
  Instance k;
  if (!k.ok()) return {};
  setup(k);
  // Only this render is recorded; blocks that `setup` renders itself advance the sound but are not
  // in the result.
  return k.render(frames);
}

// The pitch of one second of the flute (a voice with a steady pitch) after
// `setup`, measured over its second half; two of them give a pitch ratio.
template <class Setup>
double flutePitch(Setup&& setup) {
  // The voice is set before `setup` runs, so the notes played there already use it. Parameter 17
  // times 29, cut to a whole number, is the voice index: 4.5 / 29 gives 4, and the extra half
  // keeps the value clear of rounding at the step's edge.
  const Stereo out = play(
      [&](Instance& k) {
        k->setParameter(17, 4.5f / 29.0f);
        setup(k);
      },
      44100);
  // Starting at sample 22050 leaves the attack out of the measurement.
  return crossingRate(out.left, out.left.size() / 2, 44100.0);
}

// A ratio of 2 gives 12, 1 gives 0 and 0.5 gives -12. The ratio must be above zero, which is why
// callers first assert that their reference pitch is above 400.
double semitones(double ratio) {
  return 12.0 * std::log2(ratio);
}

}  // namespace

TEST(KestrinVstParameters, NamesAndLabels) {
  Instance k;
  ASSERT_TRUE(k.ok());
  const char* names[18] = {"Level",    "Express",  "Effect",   "Brillian", "Portamen", "Vibr/Rpt",
                           "BendEff",  "WowEff",   "GrowlEff", "BrillEff", "VolEff",   "VibrEff",
                           "RepeatSw", "PortamSw", "Legato",   "NotePrio", "Param16",  "Voice"};
  for (int i = 0; i < 18; ++i) {
    EXPECT_EQ(k->parameterName(i), names[i]);
    // Only 15 and 16 have a label of their own; the others, and the unused index 500 below, show a
    // dot.
    EXPECT_EQ(k->parameterLabel(i), i == 15 ? "Note" : i == 16 ? "Octave" : ".") << i;
  }
  EXPECT_EQ(k->parameterName(18), "Param18");
  EXPECT_EQ(k->parameterName(-1), "Param-1");
  EXPECT_EQ(k->parameterName(123456789), "Param123");  // cut to 8 characters
  EXPECT_EQ(k->parameterLabel(500), ".");
  // The extra byte is for the terminating zero. Indices such as -100000 and 99999999 would make
  // names longer than 8 characters, so they show that the cut happens before the text is written
  // out.
  for (int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
    for (int32_t index : {-100000, 3, 16, 17, 99999999}) {
      const auto t = k->text(opcode, index, kVstMaxParamStrLen + 1);
      EXPECT_TRUE(t.terminated) << opcode << " " << index;
      EXPECT_FALSE(t.overran) << opcode << " " << index;
    }
}

// One row of the table: the value given to a parameter and the text it must then show.
struct DisplayCase {
  int32_t index;
  float value;
  const char* display;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name the failing row;
// it has to stay in the namespace of DisplayCase, or failures print raw bytes.
void PrintTo(const DisplayCase& c, std::ostream* os) {
  *os << "(" << c.index << ", " << c.value << ") -> \"" << c.display << "\"";
}

class KestrinVstDisplay : public testing::TestWithParam<DisplayCase> {};

TEST_P(KestrinVstDisplay, ShowsTheLiveValue) {
  Instance k;
  ASSERT_TRUE(k.ok());
  const DisplayCase& c = GetParam();
  k->setParameter(c.index, c.value);
  // The value is clamped when stored, not just when displayed: 1e30 reads back as exactly 1.
  EXPECT_EQ(k->getParameter(c.index), std::clamp(c.value, 0.0f, 1.0f));
  EXPECT_EQ(k->parameterDisplay(c.index), c.display);
}

// The pairs sit on either side of a limit, and the limit itself belongs to the upper position: On
// starts at 0.5, and the three-way switches change at 0.33 and 0.66. For the voice, 0.5 * 29 =
// 14.5 gives index 14 and 0.52 * 29 = 15.08 gives 15; index 29 needs the full 1.0.
INSTANTIATE_TEST_SUITE_P(
    Table, KestrinVstDisplay,
    testing::Values(DisplayCase{0, 0.25f, "0.25000"}, DisplayCase{5, 1.0f, "1.00000"},
                    DisplayCase{6, 0.5f, "On"}, DisplayCase{6, 0.4999f, "Off"},
                    DisplayCase{14, 1.0f, "On"}, DisplayCase{12, 0.0f, "Off"},
                    DisplayCase{15, 0.0f, "Low"}, DisplayCase{15, 0.3299f, "Low"},
                    DisplayCase{15, 0.33f, "High"}, DisplayCase{15, 0.6599f, "High"},
                    DisplayCase{15, 0.66f, "Last"}, DisplayCase{15, 1.0f, "Last"},
                    DisplayCase{16, 0.0f, "-1"}, DisplayCase{16, 0.3299f, "-1"},
                    DisplayCase{16, 0.33f, "Normal"}, DisplayCase{16, 0.66f, "+1"},
                    DisplayCase{17, 0.5f, "FuzGtr1"}, DisplayCase{17, 0.52f, "BuzBassn"},
                    DisplayCase{17, 1.0f, "FuzGtr2"},
                    // Values outside 0 to 1 are held at the nearest end.
                    DisplayCase{0, 1.5f, "1.00000"}, DisplayCase{17, 1.5f, "FuzGtr2"},
                    DisplayCase{17, 1e30f, "FuzGtr2"}, DisplayCase{17, -0.25f, "Bassoon"}));

TEST(KestrinVstParameters, EveryVoiceHasItsName) {
  Instance k;
  ASSERT_TRUE(k.ok());
  for (int v = 0; v < 30; ++v) {
    // The factor is 1 / 29, so each value lands in the middle of its voice's step. The last one,
    // 29.5 / 29 = 1.017, is above the range and reaches voice 29 through the clamp.
    k->setParameter(17, (static_cast<float>(v) + 0.5f) * 0.03448276f);
    EXPECT_EQ(k->parameterDisplay(17), kVoiceNames[v]) << v;
  }
  // A value that is not a number changes nothing.
  k->setParameter(17, std::numeric_limits<float>::quiet_NaN());
  // The loop ended on voice 29, so its name still showing means the stored value was kept.
  EXPECT_EQ(k->parameterDisplay(17), "FuzGtr2");
}

TEST(KestrinVstParameters, OtherIndicesAreIgnored) {
  Instance k;
  ASSERT_TRUE(k.ok());
  // Loading already sent notices; without this the check for an empty list below would fail.
  k.host.clearAutomation();
  // 500 and 501 are left out because they act as on-screen keys; 499 and 502 are their neighbours
  // on either side.
  for (int32_t i : {18, 499, 502, 1000, 1036, -1}) {
    k->setParameter(i, 0.7f);
    EXPECT_EQ(k->getParameter(i), 0.0f) << i;
    EXPECT_EQ(k->parameterDisplay(i), "") << i;
  }
  // A write that strayed into one of the real parameters would show here as a changed default.
  for (int i = 0; i < 18; ++i) EXPECT_FLOAT_EQ(k->getParameter(i), kDefaults[i]) << i;
  EXPECT_TRUE(k.host.automation().empty());
  EXPECT_TRUE(allFinite(k.render(kBlock).left));
}

// Values a host should never send still give finite output.
TEST(KestrinVstParameters, OddValuesKeepTheOutputFinite) {
  // For Vibr/Rpt the last two values matter most: the period formula quoted further down divides
  // by 5v + 1, which is 0 at -0.2 and negative at -0.3.
  const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(),
                       -1e30f,
                       1e30f,
                       -0.3f,
                       -0.2f};
  for (int index = 0; index < 18; ++index)
    for (float v : odd) {
      // A new instance for each pair of index and value keeps one odd value from hiding or causing
      // the failure of another.
      Instance k;
      ASSERT_TRUE(k.ok());
      k->setParameter(index, v);
      k.noteOn(60);
      // The second note starts at sample 50 while the first is still held, so the change from one
      // held note to another is also rendered with the odd value.
      k.noteOn(72, 100, 50);
      EXPECT_TRUE(allFinite(k.render(8 * kBlock).left)) << index << " " << v;
    }
}

// A voice value outside 0 to 1 selects the nearest voice.
TEST(KestrinVstParameters, VoiceValueOutsideTheRangeSelectsTheEndVoice) {
  const Stereo above = play([](Instance& k) {
    k->setParameter(17, 1.7f);
    k.noteOn(60);
  });
  const Stereo top = play([](Instance& k) {
    k->setParameter(17, 1.0f);
    k.noteOn(60);
  });
  const Stereo below = play([](Instance& k) {
    // Voice 0 is also the default, so another voice is chosen first; if -3.0 were ignored, this
    // recording would keep that voice and differ from `bottom`.
    k->setParameter(17, 0.5f);
    k->setParameter(17, -3.0f);
    k.noteOn(60);
  });
  const Stereo bottom = play([](Instance& k) {
    k->setParameter(17, 0.0f);
    k.noteOn(60);
  });
  EXPECT_GT(peak(top.left), 0.001f);
  EXPECT_EQ(above.left, top.left);
  EXPECT_EQ(below.left, bottom.left);
  // Without this difference, the two equalities above would also hold if parameter 17 had no
  // effect on the sound.
  EXPECT_NE(top.left, bottom.left);
}

TEST(KestrinVstParameters, LevelScalesTheOutput) {
  const Stereo full = play([](Instance& k) { k.noteOn(60); });
  const Stereo half = play([](Instance& k) {
    k->setParameter(0, 0.4f);
    k.noteOn(60);
  });
  const Stereo none = play([](Instance& k) {
    k->setParameter(0, 0.0f);
    k.noteOn(60);
  });
  // This also keeps the division below away from zero.
  ASSERT_GT(peak(full.left), 0.01f);
  EXPECT_EQ(peak(none.left), 0.0f);
  // Level enters squared: 0.4 gives a quarter of the 0.8 output.
  EXPECT_NEAR(peak(half.left) / peak(full.left), 0.25f, 0.01f);
}

// The octave switch transposes by a factor of 1, 2 or 4: note 72 an octave
// down sounds as note 60 with no transpose.
TEST(KestrinVstParameters, OctaveSwitchTransposes) {
  // The down position turns 72 into 60 and the up position turns 48 into 60, so all three should
  // match. The comparison allows 2 % of the peak instead of asking for identical samples.
  const Stereo normal = play([](Instance& k) { k.noteOn(60); });
  const Stereo down = play([](Instance& k) {
    k->setParameter(16, 0.3299f);
    k.noteOn(72);
  });
  const Stereo up = play([](Instance& k) {
    k->setParameter(16, 0.66f);
    k.noteOn(48);
  });
  // 0.33 is already the middle position, so 72 keeps its own pitch and must differ clearly from
  // note 60. Together with 0.3299 above, this fixes the limit in the sound as well as in the
  // display.
  const Stereo stillNormal = play([](Instance& k) {
    k->setParameter(16, 0.33f);
    k.noteOn(72);
  });
  const float scale = peak(normal.left);
  ASSERT_GT(scale, 0.01f);
  EXPECT_LT(maxDifference(down.left, normal.left), 0.02f * scale);
  EXPECT_LT(maxDifference(up.left, normal.left), 0.02f * scale);
  EXPECT_GT(maxDifference(stillNormal.left, normal.left), 0.1f * scale);
}

// Of the notes 57, 69 and 64, held in that order, the low position sounds
// the lowest, the high one the highest and the last one the last pressed.
TEST(KestrinVstParameters, NotePriorityPicksTheSoundingNote) {
  const double reference = flutePitch([](Instance& k) { k.noteOn(69); });
  // Note 69 is 440 Hz in standard MIDI tuning; a rate above 400 shows that the flute sounded and
  // can serve as the divisor.
  ASSERT_GT(reference, 400.0);
  const std::pair<float, int> cases[] = {{0.0f, 57},    {0.3299f, 57}, {0.33f, 69},
                                         {0.6599f, 69}, {0.66f, 64},   {1.0f, 64}};
  for (const auto& [value, note] : cases) {
    // The copy in the capture is needed because a lambda cannot capture a structured binding by
    // name before C++20.
    const double pitch = flutePitch([value = value](Instance& k) {
      k->setParameter(15, value);
      k.noteOn(57);
      k.noteOn(69);
      k.noteOn(64);
    });
    // Expected distances from note 69 are -12 for 57, 0 for 69 and -5 for 64, far enough apart
    // that 0.1 semitones cannot confuse them.
    EXPECT_NEAR(semitones(pitch / reference), note - 69, 0.1) << value;
  }
}

// Vibr/Rpt sets the vibrato period 0.12 + 0.6 (1 - 6v / (5v + 1)) seconds;
// with the repeat switch on the note restarts every 0.65 periods. The
// piano's decay shows each restart as a rise of the level.
TEST(KestrinVstParameters, VibratoRepeatSpeedSetsTheRepeatPeriod) {
  constexpr double kRate = 44100.0;
  constexpr std::size_t kWindow = 44;  // 1 ms
  // Worked for 0.3: 6v / (5v + 1) = 1.8 / 2.5 = 0.72, so the period is 0.12 + 0.6 * 0.28 = 0.288.
  // The ends give 0.72 and 0.12.
  const std::pair<float, double> cases[] = {
      {0.0f, 0.72}, {0.3f, 0.288}, {0.6f, 0.18}, {1.0f, 0.12}};
  for (const auto& [value, period] : cases) {
    // 72000 frames are about 1.63 s, room for three of the slowest repeats, which come every 0.65
    // * 0.72 = 0.468 s. A shorter render would miss the minimum of three restarts asserted below.
    const Stereo out = play(
        [value = value](Instance& k) {
          k->setParameter(17, 12.5f / 29.0f);  // "Piano"
          k->setParameter(12, 1.0f);
          k->setParameter(5, value);
          k.noteOn(93);
        },
        72000);
    const float top = peak(out.left);
    ASSERT_GT(top, 0.01f) << value;
    std::vector<float> level;
    for (std::size_t from = 0; from + kWindow <= out.left.size(); from += kWindow)
      level.push_back(peak(out.left, from, from + kWindow));
    // A restart: a window well above the one 3 ms before it.
    std::vector<double> restarts;
    // Starting at 3 keeps the unsigned index w - 3 from wrapping. A restart must exceed a tenth of
    // the overall peak, so noise in the quiet tail does not count, and must come over 10 ms after
    // the last one, so one attack spread over several windows counts once. The fastest repeat, 78
    // ms, is well clear of that gap.
    for (std::size_t w = 3; w < level.size(); ++w)
      if (level[w] > 0.1f * top && level[w] > 1.2f * level[w - 3] &&
          (restarts.empty() || w * kWindow / kRate > restarts.back() + 0.01))
        restarts.push_back(static_cast<double>(w * kWindow) / kRate);
    ASSERT_GE(restarts.size(), 3u) << value;
    // Averaging over the whole span spreads the 1 ms window error across all intervals; three
    // restarts or more keep the divisor at 2 or above.
    const double interval =
        (restarts.back() - restarts.front()) / static_cast<double>(restarts.size() - 1);
    // The allowance is 2 % plus one window: for v = 1, 0.078 s give or take about 0.0026 s.
    EXPECT_NEAR(interval, 0.65 * period, 0.02 * 0.65 * period + 0.001) << value;
  }
}

TEST(KestrinVstParameters, OnScreenKeysPlayNotesWithVelocity100) {
  const Stereo midi = play([](Instance& k) { k.noteOn(60, 100); });
  // Parameter 500 presses the key value * 128, and 501 releases it the same way. 60 / 128 is exact
  // in a float, so no rounding can shift it to note 59.
  const Stereo key = play([](Instance& k) { k->setParameter(500, 60.0f / 128.0f); });
  ASSERT_GT(peak(midi.left), 0.01f);
  EXPECT_EQ(key.left, midi.left);

  const Stereo midiUp = play([](Instance& k) {
    k.noteOn(60);
    k.render(kBlock);
    k.noteOff(60);
  });
  const Stereo keyUp = play([](Instance& k) {
    k->setParameter(500, 60.0f / 128.0f);
    k.render(kBlock);
    k->setParameter(501, 60.0f / 128.0f);
    k->setParameter(501, 0.0f);  // does nothing
  });
  EXPECT_EQ(keyUp.left, midiUp.left);

  Instance k;
  ASSERT_TRUE(k.ok());
  k.host.clearAutomation();
  k->setParameter(500, 0.0f);  // value 0 plays nothing
  EXPECT_EQ(k->getParameter(500), 0.0f);
  EXPECT_TRUE(k.host.automation().empty());
  EXPECT_EQ(peak(k.render(4 * kBlock).left), 0.0f);
}

// A key value of 1 or more plays the top note 127, never a note beyond it.
TEST(KestrinVstParameters, KeyValueOfOneOrMorePlaysNote127) {
  // 127 / 128 is the value that belongs to the top key; 1.0 would scale to 128, one past the MIDI
  // note range.
  const Stereo top = play([](Instance& k) { k->setParameter(500, 127.0f / 128.0f); });
  ASSERT_GT(peak(top.left), 0.001f);
  for (float v : {1.0f, 1.5f, 1e9f}) {
    EXPECT_EQ(play([v](Instance& k) { k->setParameter(500, v); }).left, top.left) << v;
  }
  const Stereo released = play([](Instance& k) {
    k->setParameter(500, 127.0f / 128.0f);
    k.render(kBlock);
    k.noteOff(127);
  });
  // Press and release must limit the value in the same way; if 501 resolved 2.0 to another note
  // than 500 did, the key would keep sounding.
  const Stereo keyReleased = play([](Instance& k) {
    k->setParameter(500, 2.0f);
    k.render(kBlock);
    k->setParameter(501, 2.0f);
  });
  EXPECT_EQ(keyReleased.left, released.left);
}

// ---------------------------------------------------------------------------
// MIDI

struct ControllerCase {
  // A MIDI controller number and the parameter it must set.
  uint8_t controller;
  int32_t parameter;
};

TEST(KestrinVstMidi, ControllerMapSetsItsParameter) {
  const ControllerCase table[] = {{5, 4},   {7, 0},   {11, 1}, {16, 16}, {17, 15}, {18, 12},
                                  {20, 6},  {21, 7},  {22, 8}, {23, 9},  {24, 10}, {25, 11},
                                  {65, 13}, {68, 14}, {70, 2}, {74, 3},  {76, 5}};
  Instance k;
  ASSERT_TRUE(k.ok());
  for (const ControllerCase& c : table)
    for (uint8_t value : {uint8_t{0}, uint8_t{64}, uint8_t{127}, uint8_t{33}}) {
      // Clearing before each message lets the comparison demand exactly one notice, with no second
      // one for the same change.
      k.host.clearAutomation();
      k.midi(0, 0xB3, c.controller, value);  // any channel
      // The 7-bit value spans 0 to 1: 64 gives about 0.504 and 127 gives 1.
      const float expected = static_cast<float>(value) * kOneOver127;
      EXPECT_EQ(k.host.automation(), (std::vector<AutomationNotice>{{c.parameter, expected}}))
          << int(c.controller) << " " << int(value);
      EXPECT_EQ(k->getParameter(c.parameter), expected);
    }
  EXPECT_TRUE(allFinite(k.render(kBlock).left));
}

TEST(KestrinVstMidi, UnmappedAndEngineControllersSendNoNotice) {
  Instance k;
  ASSERT_TRUE(k.ok());
  k.host.clearAutomation();
  // Some of these do act on the sound, as later tests show for 1, 64, 66, 123 and 126, but they
  // move no parameter, so there is nothing to report.
  for (uint8_t c : {0, 1, 2, 6, 19, 64, 66, 67, 72, 120, 121, 123, 126, 127}) k.controller(c, 100);
  EXPECT_TRUE(k.host.automation().empty());
  for (int i = 0; i < 18; ++i) EXPECT_FLOAT_EQ(k->getParameter(i), kDefaults[i]) << i;
}

// A controller message and the text its parameter must show afterwards.
struct ThresholdCase {
  uint8_t controller;
  uint8_t value;
  int32_t parameter;
  const char* display;
};

TEST(KestrinVstMidi, ControllerThresholds) {
  // The rows are the neighbouring 7-bit values around each limit: 63 / 127 = 0.496 and 64 / 127 =
  // 0.504 around 0.5, 41 and 42 (0.323 and 0.331) around 0.33, 83 and 84 (0.654 and 0.661) around
  // 0.66.
  const ThresholdCase table[] = {
      {20, 64, 6, "On"},   {20, 63, 6, "Off"},     {18, 64, 12, "On"},     {68, 63, 14, "Off"},
      {17, 41, 15, "Low"}, {17, 42, 15, "High"},   {17, 83, 15, "High"},   {17, 84, 15, "Last"},
      {16, 41, 16, "-1"},  {16, 42, 16, "Normal"}, {16, 83, 16, "Normal"}, {16, 84, 16, "+1"},
  };
  Instance k;
  ASSERT_TRUE(k.ok());
  for (const ThresholdCase& c : table) {
    k.controller(c.controller, c.value);
    EXPECT_EQ(k->parameterDisplay(c.parameter), c.display)
        << int(c.controller) << " " << int(c.value);
  }
}

TEST(KestrinVstMidi, VoiceSelectionThroughControllers) {
  Instance k;
  ASSERT_TRUE(k.ok());
  // Takes the voice index from 0. The reported value leads back to the same voice: for index 15 it
  // is 16 / 30 = 0.533, and 0.533 * 29 = 15.47 gives 15 again.
  auto voiceNotice = [](int voice) {
    return AutomationNotice{17, static_cast<float>(voice + 1) * kOneOver30};
  };

  k.host.clearAutomation();
  // Controller 71 counts voices from 1, so 16 is index 15, the first voice of the upper 15.
  k.controller(71, 16);
  EXPECT_EQ(k->parameterDisplay(17), "BuzBassn");
  // Controller 27 picks one of 15 buttons and 26 the lower or upper half. The upper half is still
  // in force from voice 15, so button 3 gives 15 + 2 = 17; 26 at 0 then gives index 2 and 26 at 1
  // returns to 17.
  k.controller(27, 3);
  EXPECT_EQ(k->parameterDisplay(17), "SpaceRd");
  k.controller(26, 0);
  EXPECT_EQ(k->parameterDisplay(17), "Oboe");
  k.controller(26, 1);
  EXPECT_EQ(k->parameterDisplay(17), "SpaceRd");
  EXPECT_EQ(k.host.automation(), (std::vector<AutomationNotice>{voiceNotice(15), voiceNotice(17),
                                                                voiceNotice(2), voiceNotice(17)}));

  // 27 outside 1 to 15 keeps the button and re-sends the voice; 71 outside
  // 1 to 30 is ignored.
  k.host.clearAutomation();
  k.controller(27, 0);
  k.controller(27, 16);
  k.controller(71, 0);
  k.controller(71, 31);
  EXPECT_EQ(k->parameterDisplay(17), "SpaceRd");
  // Two notices for four messages: both come from controller 27, none from 71.
  EXPECT_EQ(k.host.automation(), (std::vector<AutomationNotice>{voiceNotice(17), voiceNotice(17)}));

  for (int v = 1; v <= 30; ++v) {
    k.controller(71, static_cast<uint8_t>(v));
    EXPECT_EQ(k->parameterDisplay(17), kVoiceNames[v - 1]) << v;
  }
  // The controllers select the voice the sound plays, as the parameter does.
  const Stereo byController = play([](Instance& i) {
    i.controller(71, 7);
    i.noteOn(60);
  });
  const Stereo byParameter = play([](Instance& i) {
    i->setParameter(17, 6.5f / 29.0f);
    i.noteOn(60);
  });
  EXPECT_EQ(byController.left, byParameter.left);
}

TEST(KestrinVstMidi, ProgramChangeOnAnyChannel) {
  Instance k;
  ASSERT_TRUE(k.ok());
  // The edit is stored in program 7 and program 0 is selected again, so reading 0.125 below proves
  // that the MIDI message really loaded program 7.
  k->setProgram(7);
  k->setParameter(0, 0.125f);
  k->setProgram(0);
  k.host.clearAutomation();
  k.midi(0, 0xCA, 7);
  EXPECT_EQ(k->program(), 7);
  EXPECT_EQ(k->getParameter(0), 0.125f);
  const auto notices = k.host.automation();
  // Asserted before the loop, which would otherwise index past the end of a shorter list.
  ASSERT_EQ(notices.size(), 18u);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(notices[static_cast<std::size_t>(i)].index, i);
}

TEST(KestrinVstMidi, NoteOnWithVelocityZeroIsANoteOff) {
  const Stereo off = play([](Instance& k) {
    k.noteOn(60);
    k.render(kBlock);
    k.noteOff(60, 40);
  });
  const Stereo zero = play([](Instance& k) {
    k.noteOn(60);
    k.render(kBlock);
    k.noteOn(60, 0, 40);
  });
  // A note left held must sound different, or the equality would also pass if both kinds of
  // release were ignored.
  const Stereo held = play([](Instance& k) {
    k.noteOn(60);
    k.render(kBlock);
  });
  EXPECT_EQ(zero.left, off.left);
  EXPECT_NE(held.left, off.left);
}

// Notes start at their sample offset within the block.
TEST(KestrinVstMidi, NoteOnStartsAtItsSampleOffset) {
  const Stereo atZero = play([](Instance& k) { k.noteOn(60, 90, 0); });
  const Stereo at17 = play([](Instance& k) { k.noteOn(60, 90, 17); });
  // This offset lies beyond the first block, so the event has to wait and start 3 samples into the
  // second one.
  const Stereo nextBlock = play([](Instance& k) { k.noteOn(60, 90, kBlock + 3); });
  ASSERT_GT(peak(atZero.left), 0.01f);
  EXPECT_EQ(peak(at17.left, 0, 17), 0.0f);
  // The recording that starts 17 samples late is compared without its silent start, so the last 17
  // samples of `atZero` have no partner and are dropped.
  const std::size_t n = atZero.left.size() - 17;
  EXPECT_EQ(std::vector<float>(at17.left.begin() + 17, at17.left.end()),
            std::vector<float>(atZero.left.begin(),
                               atZero.left.begin() + static_cast<std::ptrdiff_t>(n)));
  EXPECT_EQ(peak(nextBlock.left, 0, kBlock + 3), 0.0f);
  EXPECT_GT(peak(nextBlock.left, kBlock + 3), 0.01f);
}

TEST(KestrinVstMidi, NoteOffTakesEffectAtItsSampleOffset) {
  const Stereo inBlock = play([](Instance& k) {
    k.noteOn(60);
    k.noteOff(60, 100);
  });
  // Rendering 100 samples and releasing at offset 0 is the same moment as releasing at offset 100
  // in the first recording.
  const Stereo split = play([](Instance& k) {
    k.noteOn(60);
    k.render(100);
    k.noteOff(60, 0);
  });
  ASSERT_GT(peak(inBlock.left), 0.01f);
  // The second instance rendered 100 samples before play() started
  // recording: line the two up.
  const std::vector<float> tail(inBlock.left.begin() + 100, inBlock.left.end());
  EXPECT_EQ(std::vector<float>(split.left.begin(),
                               split.left.begin() + static_cast<std::ptrdiff_t>(tail.size())),
            tail);
}

TEST(KestrinVstMidi, KeyDisplayNotesAreNotReportedToTheHost) {
  Instance k;
  ASSERT_TRUE(k.ok());
  k.host.clearAutomation();
  // Parameters 500 and 501 stand for keys, yet notes that arrive as MIDI are not echoed to the
  // host as changes of them.
  for (uint8_t note : {40, 48, 60, 84, 85}) {
    k.noteOn(note);
    k.noteOff(note);
  }
  EXPECT_TRUE(k.host.automation().empty());
}

// The centre leaves the pitch; the ends (1.0 and -1.000122) bend three
// semitones up and down.
TEST(KestrinVstMidi, PitchBendCentreAndEnds) {
  const Stereo plain = play([](Instance& k) { k.noteOn(60); });
  const Stereo centre = play([](Instance& k) {
    // The bend is a 14-bit number, low 7 bits first: 0 and 64 give 64 * 128 = 8192, the centre.
    // The ends are 16383 and 0, and (value - 8192) / 8191 gives 1.0 and -1.000122.
    k.midi(0, 0xE5, 0, 64);
    k.noteOn(60);
  });
  EXPECT_EQ(centre.left, plain.left);

  const double reference = flutePitch([](Instance& k) { k.noteOn(69); });
  ASSERT_GT(reference, 400.0);
  const double up = flutePitch([](Instance& k) {
    k.midi(0, 0xE0, 127, 127);
    k.noteOn(69);
  });
  const double down = flutePitch([](Instance& k) {
    k.midi(0, 0xE3, 0, 0);
    k.noteOn(69);
  });
  EXPECT_NEAR(semitones(up / reference), 3.0, 0.05);
  EXPECT_NEAR(semitones(down / reference), -3.0, 0.05);
}

// Channel pressure and the modulation wheel drive the effects whose switch
// is on, and nothing while every switch is off.
TEST(KestrinVstMidi, PressureAndModulationDriveSwitchedEffects) {
  const Stereo plain = play([](Instance& k) { k.noteOn(60); });
  const Stereo pressureNoSwitch = play([](Instance& k) {
    k.midi(0, 0xD0, 127);
    k.noteOn(60);
  });
  const Stereo wheelNoSwitch = play([](Instance& k) {
    k.controller(1, 127);
    k.noteOn(60);
  });
  // The switch alone must leave the sound unchanged; otherwise the differences below could come
  // from the switch and not from the pressure or wheel.
  const Stereo bendSwitchOnly = play([](Instance& k) {
    k.controller(20, 127);
    k.noteOn(60);
  });
  const Stereo pressureBend = play([](Instance& k) {
    k.controller(20, 127);
    k.midi(0, 0xD0, 127);
    k.noteOn(60);
  });
  const Stereo wheelBend = play([](Instance& k) {
    k.controller(20, 127);
    k.controller(1, 127);
    k.noteOn(60);
  });
  EXPECT_EQ(pressureNoSwitch.left, plain.left);
  EXPECT_EQ(wheelNoSwitch.left, plain.left);
  EXPECT_EQ(bendSwitchOnly.left, plain.left);
  EXPECT_NE(pressureBend.left, plain.left);
  EXPECT_NE(wheelBend.left, plain.left);

  // This build takes the square root of channel pressure: a quarter of the
  // pressure bends as far as half of the wheel.
  auto bendBy = [](uint8_t status, uint8_t d1, uint8_t d2) {
    return flutePitch([=](Instance& k) {
      k.controller(20, 127);
      k.midi(0, status, d1, d2);
      k.noteOn(69);
    });
  };
  // 32 / 127 = 0.252 has the root 0.502, next to 64 / 127 = 0.504 for the wheel. Pressure 64 has
  // the root 0.71 and must bend further.
  const double quarterPressure = bendBy(0xD0, 32, 0);
  const double halfWheel = bendBy(0xB0, 1, 64);
  const double halfPressure = bendBy(0xD0, 64, 0);
  // Shows that the wheel bends at all; with no bend, the near equality below would hold trivially.
  EXPECT_GT(semitones(halfWheel / flutePitch([](Instance& k) { k.noteOn(69); })), 0.5);
  EXPECT_NEAR(semitones(quarterPressure / halfWheel), 0.0, 0.03);
  EXPECT_GT(semitones(halfPressure / halfWheel), 0.2);
}

TEST(KestrinVstMidi, SustainHoldsAndAllNotesOffReleases) {
  constexpr int kLong = 200 * kBlock;
  auto released = [](Instance& k) {
    k.noteOn(60);
    k.render(kBlock);
    k.noteOff(60);
  };
  const Stereo plain = play(released, kLong);
  // Each pedal goes down before the note and still holds it, including 66, which in the MIDI
  // standard catches only keys that are already down.
  for (uint8_t pedal : {64, 66}) {
    const Stereo sustained = play(
        [&](Instance& k) {
          k.controller(pedal, 127);
          released(k);
        },
        kLong);
    EXPECT_NE(sustained.left, plain.left) << int(pedal);
    // Looks at the last block alone, where the released note has had nearly 200 blocks to fade.
    EXPECT_GT(peak(sustained.left, kLong - kBlock), peak(plain.left, kLong - kBlock)) << int(pedal);
  }
  // 123 is All Notes Off, and 126 (Mono On) implies it in the MIDI standard; both must match a
  // plain note-off sample for sample.
  for (uint8_t allOff : {123, 126}) {
    const Stereo viaController = play(
        [&](Instance& k) {
          k.noteOn(60);
          k.render(kBlock);
          k.controller(allOff, 0);
        },
        kLong);
    EXPECT_EQ(viaController.left, plain.left) << int(allOff);
  }
}

TEST(KestrinVstMidi, OddEventsAreSkipped) {
  Instance k;
  ASSERT_TRUE(k.ok());
  // The cast names the pointer overload. A null list answers 0, while the list below answers 1
  // although all its events are skipped.
  EXPECT_EQ(k->processEvents(static_cast<VstEvents*>(nullptr)), 0);
  MidiEventList list(16);
  list.addMidi(0, 0x45, 60, 100);  // data byte as status
  list.addMidi(0, 0xF8);           // system message
  list.addMidi(0, 0xA0, 60, 100);  // polyphonic pressure
  // The casts are required: 0xF0 and 0xF7 do not fit a signed char, and narrowing inside braces
  // does not compile.
  static const char sysex[] = {char(0xF0), 0x7E, char(0xF7)};
  list.addSysEx(0, sysex, 3);
  // Its data bytes spell a note-on for note 60, so the silence below shows that the event type is
  // checked before the bytes are read.
  VstEvent unknown{};
  unknown.type = 99;
  unknown.data[0] = char(0x90);
  unknown.data[1] = 60;
  unknown.data[2] = 100;
  list.addEvent(unknown);
  k.host.clearAutomation();
  EXPECT_EQ(k->processEvents(list), 1);
  EXPECT_TRUE(k.host.automation().empty());
  EXPECT_EQ(peak(k.render(4 * kBlock).left), 0.0f);
}

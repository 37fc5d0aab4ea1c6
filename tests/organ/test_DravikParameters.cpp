// The 70 parameters through the host: names, labels, displays, the routing
// of channels, key ranges and transposes per manual, the on-screen keys of
// the three manuals and key-limit learning.

#include "DravikTestSupport.h"

using namespace dravik_test;

namespace {

TEST(DravikParameters, NamesAreCutToEightCharacters) {
  Instance d;
  ASSERT_TRUE(d.ok());
  const std::pair<int, const char*> names[] = {
      {0, "Level"},    {1, "Expressi"}, {5, "PedalDra"},  {6, "Ldrawb1"},   {12, "Ldrawb7"},
      {13, "Udrawb1"}, {21, "Udrawb9"}, {22, "LowerPre"}, {23, "UpperPre"}, {37, "UpperMid"},
      {54, "Gain"},    {60, "Velo"},    {63, "Saturati"}, {65, "Gain "},    {69, "KeyClkLv"},
      {70, "Dummy70"}, {-1, "Dummy-1"}};
  for (const auto& [index, name] : names) {
    EXPECT_EQ(d->parameterName(index), name) << index;
    EXPECT_EQ(d->parameterLabel(index), ".") << index;
  }
}

TEST(DravikParameters, Displays) {
  Instance d;
  ASSERT_TRUE(d.ok());
  struct Case {
    int index;
    float value;
    const char* text;
  };
  for (const Case c :
       {Case{22, 0.0f, "Drawbars"}, Case{22, 0.49f, "Drawbars"}, Case{22, 0.5f, "Ensamble"},
        Case{23, 0.0f, "Drawbars"}, Case{23, 0.24f, "Drawbars"}, Case{23, 0.25f, "Trumpet"},
        Case{23, 0.5f, "Clarinet"}, Case{23, 0.75f, "Full"}, Case{23, 1.0f, "Full"}}) {
    d->setParameter(c.index, c.value);
    EXPECT_EQ(d->parameterDisplay(c.index), c.text) << c.index << " at " << c.value;
  }
  // The others, the drawbars among them, show their value.
  const std::pair<int, float> numbers[] = {{0, 0.25f},   {5, 0.5f},  {6, 0.001f}, {12, 1.0f},
                                           {13, 0.875f}, {15, 0.0f}, {21, 0.001f}};
  for (const auto& [index, value] : numbers) {
    d->setParameter(index, value);
    char expected[16] = {};
    AudioEffect::float2string(value, expected, 9);
    EXPECT_EQ(d->parameterDisplay(index), expected) << index << " at " << value;
  }
  EXPECT_EQ(d->parameterDisplay(70), "");
}

TEST(DravikParameters, ValuesOutsideTheRangeAreHeldInsideIt) {
  Instance d;
  ASSERT_TRUE(d.ok());
  d->setParameter(0, 1.7f);
  EXPECT_EQ(d->getParameter(0), 1.0f);
  d->setParameter(0, -3.0f);
  EXPECT_EQ(d->getParameter(0), 0.0f);
  d->setParameter(0, 0.3f);
  d->setParameter(0, NAN);
  d->setParameter(0, INFINITY);
  EXPECT_EQ(d->getParameter(0), 0.3f);
  // Pseudo-parameters and unknown indexes store nothing.
  for (int index : {70, 71, 72, 500, 712, 1000, -5}) {
    d->setParameter(index, 0.5f);
    EXPECT_EQ(d->getParameter(index), 0.0f) << index;
  }
  d.render(kBlock);
}

using Settings = std::vector<std::pair<int, float>>;

// A fresh instance on the plain registration with `settings` applied, then
// a chord on the three manuals: the left channel.
std::vector<float> chordWith(const Settings& settings) {
  Instance d;
  d.plainRegistration();
  for (const auto& [index, value] : settings) d->setParameter(index, value);
  d.noteOn(0, 60);
  d.noteOn(1, 55);
  d.noteOn(2, 36);
  return d.render(8192).left;
}

TEST(DravikParameters, ASwitchIsOnOnlyAboveOneHalf) {
  struct Switch {
    int index;
    Settings context;  // what the switch needs to be heard
  };
  const Switch switches[] = {{22, {}}, {24, {}}, {27, {{24, 1.0f}}}, {28, {}}, {31, {}},
                             {33, {}}, {35, {}}, {53, {{52, 1.0f}}}, {62, {}}, {66, {}},
                             {67, {}}};
  for (const Switch& s : switches) {
    auto with = [&s](float value) {
      Settings settings = s.context;
      settings.emplace_back(s.index, value);
      return chordWith(settings);
    };
    const std::vector<float> off = with(0.0f), on = with(1.0f);
    ASSERT_FALSE(off == on) << s.index << " is not heard";
    EXPECT_TRUE(with(0.5f) == off) << s.index;
    EXPECT_TRUE(with(0.5000001f) == on) << s.index;
  }
}

// The key click sounds at its level setting plus 0.1: the same burst of
// noise, five times as loud at 0.4 and eleven times at 1 as at 0. Compared
// over its first 400 frames, before the quietest click ends (below 1e-8 per
// unit of noise).
TEST(DravikParameters, KeyClickLevelSetsTheClicksLevel) {
  const std::vector<float> plain = chordWith({{67, 0.0f}});
  auto click = [&plain](float level) {
    std::vector<float> c = chordWith({{67, 1.0f}, {69, level}});
    for (std::size_t i = 0; i < c.size() && i < plain.size(); ++i) c[i] -= plain[i];
    return c;
  };
  const std::vector<float> quietest = click(0.0f);
  ASSERT_GT(peak(quietest, 0, 400), 1e-3f);
  for (const auto& [level, scale] : {std::pair{0.4f, 5.0}, std::pair{1.0f, 11.0}}) {
    const std::vector<float> louder = click(level);
    double worst = 0.0;
    for (std::size_t i = 0; i < 400; ++i)
      worst = std::max(worst, std::fabs(louder[i] - scale * quietest[i]));
    EXPECT_LE(worst, 1e-3 * scale * peak(quietest, 0, 400)) << level;
  }
}

// A drawbar at v sounds with weight v x 8: full drawbars sound as the fixed
// registrations built of eights, fractions as those of smaller weights, and
// 0.001 a thousandth of the full drawbar.
TEST(DravikParameters, DrawbarsReachTheSoundTimesEight) {
  struct Case {
    Settings drawbars, same;
    double scale;  // of `same`
  };
  const Case cases[] = {
      // The upper clarinet tab: 8', 2 2/3' and 1 3/5' at 8.
      {{{13, 0}, {14, 0}, {15, 1}, {16, 0}, {17, 1}, {18, 0}, {19, 1}, {20, 0}, {21, 0}},
       {{23, 0.5f}},
       1.0},
      // The lower ensemble tab: weights 2, 2, 2, 4, 4, 6, 6.
      {{{6, 0.25f}, {7, 0.25f}, {8, 0.25f}, {9, 0.5f}, {10, 0.5f}, {11, 0.75f}, {12, 0.75f}},
       {{22, 1.0f}},
       1.0},
      // One manual alone, the others' drawbars down.
      {{{15, 0.001f}, {6, 0}, {5, 0}}, {{15, 1}, {6, 0}, {5, 0}}, 0.001},
      {{{6, 0.001f}, {15, 0}, {5, 0}}, {{6, 1}, {15, 0}, {5, 0}}, 0.001},
  };
  for (const Case& c : cases) {
    const std::vector<float> drawbars = chordWith(c.drawbars), same = chordWith(c.same);
    ASSERT_EQ(drawbars.size(), same.size());
    const double tolerance = 1e-5 * c.scale * peak(same);
    ASSERT_GT(peak(same, 4096), 0.01f);
    double worst = 0.0;
    for (std::size_t i = 0; i < same.size(); ++i)
      worst = std::max(worst, std::fabs(drawbars[i] - c.scale * same[i]));
    EXPECT_LE(worst, tolerance) << "drawbars " << c.drawbars.front().first << " at "
                                << c.drawbars.front().second;
  }
}

// Plays one note on a channel and reports its pitch (0 when silent).
double pitchOf(Instance& d, int channel, int note) {
  d.noteOn(channel, static_cast<uint8_t>(note));
  const Stereo out = d.render(8192);
  d.noteOff(channel, static_cast<uint8_t>(note));
  d.render(4096);
  if (peak(out.left, 4096) < 0.01f) return 0.0;
  return frequency(out.left, d.rate, 4096);
}

TEST(DravikParameters, EachManualOnItsChannel) {
  Instance d;
  ASSERT_TRUE(d.ok());
  d.plainRegistration();
  // Upper 8', lower 4', pedal on its drawbar: three pitches for note 48.
  for (int i = 6; i <= 12; ++i) d->setParameter(i, i == 7 ? 1.0f : 0.0f);
  EXPECT_NEAR(cents(pitchOf(d, 0, 48), noteHz(48)), 0.0, 5.0);
  EXPECT_NEAR(cents(pitchOf(d, 1, 48), 2.0 * noteHz(48)), 0.0, 5.0);
  EXPECT_GT(pitchOf(d, 2, 40), 0.0);
  EXPECT_EQ(pitchOf(d, 3, 48), 0.0);
  // The lower manual moves to channel 5; the upper one stays.
  d->setParameter(38, 4.0f / 15.0f);
  EXPECT_EQ(pitchOf(d, 1, 48), 0.0);
  EXPECT_NEAR(cents(pitchOf(d, 4, 48), 2.0 * noteHz(48)), 0.0, 5.0);
  EXPECT_NEAR(cents(pitchOf(d, 0, 48), noteHz(48)), 0.0, 5.0);
}

TEST(DravikParameters, ChannelChangeKeepsTheOldChannelsNoteOff) {
  Instance d;
  ASSERT_TRUE(d.ok());
  d.plainRegistration();
  d.noteOn(0, 60);
  d.render(4096);
  d->setParameter(37, 2.0f / 15.0f);  // upper to channel 3 while the note sounds
  d.render(kBlock);
  d.noteOff(0, 60);
  d.render(8192);
  EXPECT_LT(peak(d.render(4096).left), 1e-4f);
}

TEST(DravikParameters, KeyRangesPerManual) {
  Instance d;
  ASSERT_TRUE(d.ok());
  d.plainRegistration();
  // Upper, lower and pedal over MIDI on their own channels: the low and
  // high limits of each.
  struct Manual {
    int channel, lowLimit, highLimit;
  };
  for (const Manual m : {Manual{0, 46, 49}, Manual{1, 47, 50}, Manual{2, 48, 51}}) {
    d->setParameter(m.lowLimit, noteValue(50));
    d->setParameter(m.highLimit, noteValue(60));
    EXPECT_EQ(pitchOf(d, m.channel, 49), 0.0) << m.lowLimit;
    EXPECT_GT(pitchOf(d, m.channel, 50), 0.0) << m.lowLimit;
    EXPECT_GT(pitchOf(d, m.channel, 60), 0.0) << m.highLimit;
    EXPECT_EQ(pitchOf(d, m.channel, 61), 0.0) << m.highLimit;
    // A reversed range is a split: the keys between the limits are silent.
    d->setParameter(m.lowLimit, noteValue(60));
    d->setParameter(m.highLimit, noteValue(50));
    EXPECT_GT(pitchOf(d, m.channel, 49), 0.0) << m.lowLimit;
    EXPECT_EQ(pitchOf(d, m.channel, 55), 0.0) << m.lowLimit;
    EXPECT_GT(pitchOf(d, m.channel, 61), 0.0) << m.highLimit;
  }
  // Every note n is reachable as n / 127.
  for (int n = 0; n <= 127; ++n) {
    d->setParameter(47, noteValue(n));
    EXPECT_EQ(d->getParameter(47), noteValue(n));
  }
}

TEST(DravikParameters, Transposes) {
  Instance d;
  ASSERT_TRUE(d.ok());
  d.plainRegistration();
  d->setParameter(43, 4.0f / 6.0f);  // one octave up
  EXPECT_NEAR(cents(pitchOf(d, 0, 57), noteHz(69)), 0.0, 5.0);
  d->setParameter(43, 0.0f);  // three octaves down: below the organ's keys
  EXPECT_EQ(pitchOf(d, 0, 57), 0.0);
  d->setParameter(43, 0.5f);
  d->setParameter(40, 7.0f / 11.0f);  // a fifth up
  EXPECT_NEAR(cents(pitchOf(d, 0, 57), noteHz(64)), 0.0, 5.0);
  d->setParameter(40, 0.0f);
  d->setParameter(44, 1.0f);  // the lower manual three octaves up
  EXPECT_EQ(pitchOf(d, 1, 90), 0.0);
  EXPECT_NEAR(cents(pitchOf(d, 1, 60), noteHz(96)), 0.0, 5.0);
  // The pedal's own transposes.
  EXPECT_NEAR(cents(pitchOf(d, 2, 40), noteHz(40)), 0.0, 5.0);
  d->setParameter(45, 4.0f / 6.0f);  // one octave up
  EXPECT_NEAR(cents(pitchOf(d, 2, 40), noteHz(52)), 0.0, 5.0);
  d->setParameter(42, 5.0f / 11.0f);  // and a fourth
  EXPECT_NEAR(cents(pitchOf(d, 2, 40), noteHz(57)), 0.0, 5.0);
  d->setParameter(45, 2.0f / 6.0f);  // one octave down, the fourth kept
  EXPECT_NEAR(cents(pitchOf(d, 2, 40), noteHz(33)), 0.0, 5.0);
  d->setParameter(45, 0.0f);  // three octaves down: below the organ's wheels
  EXPECT_EQ(pitchOf(d, 2, 40), 0.0);
}

TEST(DravikParameters, OnScreenKeysOfTheThreeManuals) {
  Instance d;
  ASSERT_TRUE(d.ok());
  d.plainRegistration();
  for (int i = 6; i <= 12; ++i) d->setParameter(i, i == 7 ? 1.0f : 0.0f);  // lower on 4'
  struct Key {
    int index;
    double hz;
  };
  std::vector<Key> keys = {Key{500, noteHz(53)}, Key{543, noteHz(96)}, Key{600, 2.0 * noteHz(41)},
                           Key{643, 2.0 * noteHz(84)}};
  for (int i = 0; i <= 12; ++i) keys.push_back(Key{700 + i, noteHz(36 + i)});  // every pedal key
  for (const Key k : keys) {
    d->setParameter(k.index, 1.0f);
    const Stereo held = d.render(16384);
    EXPECT_GT(peak(held.left, 4096), 0.01f) << k.index;
    EXPECT_NEAR(cents(frequency(held.left, d.rate, 4096), k.hz), 0.0, 5.0) << k.index;
    d->setParameter(k.index, 0.0f);
    d.render(8192);
    EXPECT_LT(peak(d.render(4096).left), 1e-4f) << k.index;
  }
  // A negative value also plays; the keys follow the manual's channel.
  d->setParameter(37, 3.0f / 15.0f);
  d->setParameter(520, -1.0f);
  EXPECT_GT(peak(d.render(8192).left, 4096), 0.01f);
  d->setParameter(520, 0.0f);
  d.render(8192);
  d.noteOn(3, 73);  // MIDI on the new channel reaches the same manual
  EXPECT_GT(peak(d.render(8192).left, 4096), 0.01f);
}

TEST(DravikParameters, KeyLimitLearnedFromTheNextOnScreenKey) {
  Instance d;
  ASSERT_TRUE(d.ok());
  d.plainRegistration();
  d.host.clearAutomation();
  d->setParameter(71, 49.0f / 70.0f);
  d->setParameter(543, 1.0f);
  EXPECT_EQ(d->getParameter(49), noteValue(96));
  const auto notices = d.host.automation();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], (AutomationNotice{49, noteValue(96)}));
  EXPECT_LT(peak(d.render(4096).left), 1e-6f);  // the learning key plays nothing
  d->setParameter(543, 0.0f);
  d->setParameter(543, 1.0f);  // the next press plays
  EXPECT_GT(peak(d.render(8192).left, 4096), 0.01f);
}

TEST(DravikParameters, LearnTargetsOutsideTheKeyLimitsArmNothing) {
  for (int target : {0, 45, 52, 70}) {
    Instance d;
    ASSERT_TRUE(d.ok());
    d.plainRegistration();
    d.host.clearAutomation();
    d->setParameter(71, static_cast<float>(target) / 70.0f);
    d->setParameter(510, 1.0f);
    EXPECT_GT(peak(d.render(8192).left, 4096), 0.01f) << target;
    EXPECT_EQ(d.host.automationCount(), 0u) << target;
  }
}

TEST(DravikParameters, AKeyLimitChangeDisarmsTheLearn) {
  Instance d;
  ASSERT_TRUE(d.ok());
  d.plainRegistration();
  d->setParameter(71, 46.0f / 70.0f);
  d->setParameter(50, 1.0f);
  d->setParameter(510, 1.0f);
  EXPECT_EQ(d->getParameter(46), 0.0f);
  EXPECT_GT(peak(d.render(8192).left, 4096), 0.01f);
}

}  // namespace

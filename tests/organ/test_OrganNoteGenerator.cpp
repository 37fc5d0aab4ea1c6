#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OrganNoteGenerator.h"
#include "OrganRig.h"
#include "OrganToneGenerator.h"

namespace {

using organ_test::cents;
using organ_test::measureFrequency;
using organ_test::noteHz;
using organ_test::OrganRig;
using organ_test::rms;

// Footage of each upper drawbar: wheel offset and ring multiplier.
constexpr int kOffset[9] = {-12, 7, 0, 12, 19, 24, 28, 31, 36};
constexpr int kMultiplier[9] = {1, 3, 2, 4, 6, 8, 10, 12, 16};
const char* const kFootage[9] = {"16'", "5 1/3'", "8'",     "4'", "2 2/3'",
                                 "2'",  "1 3/5'", "1 1/3'", "1'"};

// A tone generator of one manual kind with a known start.
struct Manual {
  explicit Manual(int kind) {
    tone.setManualKind(kind);
    tone.setDecayTime(0.0f);
    tone.setHarmLevel(0.6f);
    tone.setKeyClickLevel(0.4f);
    tone.setUpperPresetTab(0);
  }
  // Renders the generator long enough for its whole ring to fill.
  void fillRing(OrganNoteGenerator& g, int note) {
    std::vector<float> l(4096), r(4096);
    float level = 0.0f;
    int32_t delta = 0, release = 0;
    g.renderNote(l.data(), r.data(), &tone, 4096, 0.01, 0.01, false, 1, true, &level, note, &delta,
                 &release);
    tone.mix(l.data(), r.data(), l.data(), r.data(), 0, true);
  }
  // The value a component contributes at ring position w, scaled.
  double component(int wheel, int multiplier, int w, double weight, int bank = 0) const {
    if (wheel < 0 || wheel >= 127) return 0.0;
    const float* wave = tone.getWheel(bank, wheel);
    const int j = wheel >= 115 ? (multiplier * w) / 2 : multiplier * w;
    return weight * wave[j % 512];
  }
  OrganToneGenerator tone;
};

TEST(OrganNoteGenerator, EachUpperDrawbarFoldsAndFallsSilentAtItsNotes) {
  for (int d = 0; d < 9; ++d) {
    const int foldNote = 115 - kOffset[d];
    const int silentNote = 127 - kOffset[d];
    for (int note : {foldNote - 1, foldNote, silentNote - 1, silentNote, 60, 12, 11, 0}) {
      if (note < 0 || note > 127) continue;
      Manual m(OrganToneGenerator::kUpperManual);
      for (int i = 0; i < 9; ++i) m.tone.setUpperDrawbar(i, i == d ? 8.0f : 0.0f);
      OrganNoteGenerator g;
      m.fillRing(g, note);
      for (int w : {0, 1, 77, 255, 300, 511}) {
        const double expected = 0.01 * m.component(note + kOffset[d], kMultiplier[d], w, 8.0);
        ASSERT_NEAR(g.ringEntry(w), expected, 1e-6)
            << kFootage[d] << " note " << note << " entry " << w;
      }
    }
  }
}

TEST(OrganNoteGenerator, SixteenFootOfTheLowestNotesIsSilent) {
  for (int note : {0, 5, 11}) {
    Manual m(OrganToneGenerator::kUpperManual);
    for (int i = 0; i < 9; ++i) m.tone.setUpperDrawbar(i, i == 0 ? 8.0f : 0.0f);
    OrganNoteGenerator g;
    m.fillRing(g, note);
    for (int w = 0; w < 512; ++w) ASSERT_EQ(g.ringEntry(w), 0.0f) << note;
  }
}

TEST(OrganNoteGenerator, PercussionHarmonicsThinTheirDrawbars) {
  Manual m(OrganToneGenerator::kUpperManual);
  for (int i = 0; i < 9; ++i) m.tone.setUpperDrawbar(i, 8.0f);
  m.tone.setPerc2ndHarmonic(true);
  OrganNoteGenerator g;
  const int n = 60;
  m.fillRing(g, n);
  for (int w : {3, 100, 400}) {
    double sum = 0.0;
    for (int d = 0; d < 9; ++d) {
      const double gain = d == 3 ? 0.4 : d == 7 ? 0.3 : 1.0;
      sum += m.component(n + kOffset[d], kMultiplier[d], w, 8.0 * gain);
    }
    EXPECT_NEAR(g.ringEntry(w), 0.01 * sum, 1e-5) << w;
  }
}

TEST(OrganNoteGenerator, PresetTabsAndPedalRecipes) {
  struct Tab {
    int kind;
    int tab;
    std::vector<std::pair<int, double>> recipe;  // (upper drawbar footage index, weight)
    double scale;
  };
  // Footage indexes as the upper drawbars: 0 16', 1 5 1/3', 2 8', 3 4', 4 2 2/3', 5 2', 6 1 3/5',
  // 7 1 1/3', 8 1'.
  const std::vector<Tab> tabs = {
      {0, 1, {{2, 6}, {3, 6}, {4, 8}, {5, 8}, {6, 8}, {7, 8}, {8, 8}}, 0.01},
      {0, 2, {{2, 8}, {4, 8}, {6, 8}}, 0.01},
      {0, 3, {{0, 8}, {2, 8}, {3, 8}, {5, 8}, {1, 6}, {4, 6}, {8, 6}, {6, 4}, {7, 4}}, 0.01},
      {0, 4, {{0, 8}, {2, 8}, {3, 8}, {5, 8}, {1, 6}, {4, 6}, {8, 6}, {6, 4}, {7, 4}}, 0.01},
      {1, 1, {{2, 2}, {3, 2}, {4, 2}, {5, 4}, {6, 4}, {7, 6}, {8, 6}}, 0.012},
  };
  for (const Tab& t : tabs) {
    Manual m(t.kind);
    for (int i = 0; i < 9; ++i) m.tone.setUpperDrawbar(i, 3.0f);  // ignored by the tabs
    for (int i = 0; i < 7; ++i) m.tone.setLowerDrawbar(i, 3.0f);
    m.tone.setPerc2ndHarmonic(true);  // the reductions do not apply either
    if (t.kind == 0)
      m.tone.setUpperPresetTab(t.tab);
    else
      m.tone.setLowerPresetTab(t.tab);
    OrganNoteGenerator g;
    m.fillRing(g, 64);
    for (int w : {5, 250, 500}) {
      double sum = 0.0;
      for (auto [d, weight] : t.recipe)
        sum += m.component(64 + kOffset[d], kMultiplier[d], w, weight);
      EXPECT_NEAR(g.ringEntry(w), t.scale * sum, 1e-5) << "kind " << t.kind << " tab " << t.tab;
    }
  }
  // Lower drawbars: 8' upwards.
  {
    Manual m(OrganToneGenerator::kLowerManual);
    for (int i = 0; i < 7; ++i) m.tone.setLowerDrawbar(i, static_cast<float>(i + 1));
    OrganNoteGenerator g;
    m.fillRing(g, 50);
    for (int w : {7, 260}) {
      double sum = 0.0;
      for (int i = 0; i < 7; ++i)
        sum += m.component(50 + kOffset[i + 2], kMultiplier[i + 2], w, i + 1.0);
      EXPECT_NEAR(g.ringEntry(w), 0.012 * sum, 1e-5);
    }
  }
  // Pedal: 8' with a little 2 2/3', 1 3/5' and the seventh harmonic.
  {
    Manual m(OrganToneGenerator::kPedalManual);
    m.tone.setPedalDrawbar(0.5f);
    m.tone.setHarmSw(true);
    OrganNoteGenerator g;
    m.fillRing(g, 36);
    for (int w : {9, 333}) {
      const double sum = m.component(36, 2, w, 1.0, 1) + m.component(55, 6, w, 0.2, 1) +
                         m.component(64, 10, w, 0.05, 1) + m.component(36, 14, w, 0.01, 1);
      EXPECT_NEAR(g.ringEntry(w), 0.3 * 0.5 * sum, 1e-5);
    }
  }
}

// The pitch of a held key on one drawbar alone, at two rates.
class DrawbarPitch : public ::testing::TestWithParam<float> {};

TEST_P(DrawbarPitch, EachFootageSoundsAtItsPitch) {
  const float rate = GetParam();
  for (int d = 0; d < 9; ++d) {
    OrganRig rig(rate);
    rig.soloUpperDrawbar(d);
    rig.keyDown(0, 60);
    const std::vector<float> out = rig.render(static_cast<int>(rate));
    const double expected = noteHz(60) * kMultiplier[d] / 2.0;
    EXPECT_NEAR(cents(measureFrequency(out, rate, 2000), expected), 0.0, 3.0)
        << kFootage[d] << " at " << rate;
  }
}

TEST_P(DrawbarPitch, FoldbackAtTheEndsOfTheKeyboard) {
  const float rate = GetParam();
  struct Case {
    int drawbar;
    int note;
    double ratio;  // of the note's frequency
  };
  // 1' folds from note 79, 2' from 91, 4' from 103; 16' on the lowest key.
  for (const Case c : {Case{8, 78, 8.0}, Case{8, 79, 4.0}, Case{8, 90, 4.0}, Case{5, 91, 2.0},
                       Case{3, 103, 1.0}, Case{0, 24, 0.5}, Case{2, 108, 1.0}}) {
    OrganRig rig(rate);
    rig.soloUpperDrawbar(c.drawbar);
    rig.keyDown(0, c.note);
    const std::vector<float> out = rig.render(static_cast<int>(rate / 2));
    EXPECT_NEAR(cents(measureFrequency(out, rate, 2000), noteHz(c.note) * c.ratio), 0.0, 3.0)
        << kFootage[c.drawbar] << " note " << c.note;
  }
  // 1' from note 91 on is silent.
  OrganRig rig(rate);
  rig.soloUpperDrawbar(8);
  rig.keyDown(0, 91);
  const std::vector<float> out = rig.render(4096);
  EXPECT_EQ(rms(out, 0, out.size()), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, DrawbarPitch, ::testing::Values(44100.0f, 96000.0f));

TEST(OrganNoteGenerator, SixteenFootBelowTheWheelsIsSilentAfterAnOctaveTranspose) {
  for (int note : {11, 12}) {
    OrganRig rig;
    rig.soloUpperDrawbar(0);
    rig.manuals[0].setOctave(5);  // two octaves up: note 11 plays key 35
    rig.keyDown(0, note);
    const std::vector<float> out = rig.render(4096);
    if (note == 11) {
      EXPECT_EQ(rms(out, 0, out.size()), 0.0);
    } else {
      EXPECT_GT(rms(out, 2000, out.size()), 0.03);
      EXPECT_NEAR(cents(measureFrequency(out, 44100, 1000), noteHz(36) / 2.0), 0.0, 3.0);
    }
  }
}

TEST(OrganNoteGenerator, StartOffsetIsExact) {
  OrganRig rig;
  rig.soloUpperDrawbar(2);
  rig.keyDown(0, 69, 10);
  const std::vector<float> out = rig.render(256);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], 0.0f) << i;
  EXPECT_NE(out[10], 0.0f);
  // The attack: about 1.1 ms to 63 %.
  EXPECT_LT(std::fabs(out[11]), 0.1f);
}

TEST(OrganNoteGenerator, ReleaseOffsetKeepsTheNoteForItsFrames) {
  auto held = [](bool release) {
    OrganRig rig;
    rig.soloUpperDrawbar(2);
    rig.keyDown(0, 69);
    rig.render(512);
    if (release) rig.keyUp(0, 69, 5);
    return rig.render(256);
  };
  const std::vector<float> on = held(false), off = held(true);
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(on[i], off[i]) << i;
  for (int i = 6; i < 20; ++i) EXPECT_NE(on[i], off[i]) << i;
}

TEST(OrganNoteGenerator, NoteOnAndOffInOneBlockIsHeard) {
  OrganRig rig;
  rig.soloUpperDrawbar(2);
  rig.keyDown(0, 69, 100);
  rig.keyUp(0, 69, 3000);
  const std::vector<float> out = rig.render(4096, 4096);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(out[i], 0.0f);
  EXPECT_GT(rms(out, 200, 3000), 0.05);
  EXPECT_LT(rms(out, 3800, 4096), 1e-6);
  // A release that arrives before the start waits for it.
  OrganRig early;
  early.soloUpperDrawbar(2);
  early.keyDown(0, 69, 500);
  early.keyUp(0, 69, 100);
  const std::vector<float> brief = early.render(1024, 1024);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(brief[i], 0.0f);
  EXPECT_NE(brief[500], 0.0f);
}

TEST(OrganNoteGenerator, StolenVoicePlaysTheNewNote) {
  // One voice only: the second note must steal it, here while it releases.
  OrganRig rig(44100.0f, 1);
  rig.soloUpperDrawbar(2);
  rig.upper().setSustain(true);
  rig.upper().setDecayTime(0.9f);  // a long release
  rig.keyDown(0, 60);
  rig.render(2048);
  rig.keyUp(0, 60);
  rig.render(256);
  rig.keyDown(0, 72);
  const std::vector<float> out = rig.render(44100);
  EXPECT_NEAR(cents(measureFrequency(out, 44100, 1000), noteHz(72)), 0.0, 3.0);
  EXPECT_GT(rms(out, 40000, 44100), 0.05);  // 8' alone: 0.08 peak
  // Stolen while sounding: a fresh start, also at its pitch.
  rig.keyDown(0, 67);
  const std::vector<float> next = rig.render(22050);
  EXPECT_NEAR(cents(measureFrequency(next, 44100, 1000), noteHz(67)), 0.0, 3.0);
}

TEST(OrganNoteGenerator, PercussionDecaysAtItsRateAndOnlyTheFirstVoiceRetriggers) {
  for (float rate : {44100.0f, 96000.0f}) {
    for (bool fast : {true, false}) {
      OrganRig rig(rate);
      rig.soloUpperDrawbar(2, 0.0f);
      rig.upper().setPerc2ndHarmonic(true);
      rig.upper().setPercFastDecay(fast);
      const double length = (fast ? 2000.0 : 7000.0) * rate / 44100.0;
      rig.keyDown(0, 60);
      rig.render(256);
      float& p = rig.upper().percussionEnvelope();
      EXPECT_NEAR(p, 0.34 * std::pow(1.0 - 1.0 / length, 256), 1e-4);
      const float before = p;
      const int frames = static_cast<int>(length);
      const std::vector<float> out = rig.render(2 * frames);
      // The envelope after `length` frames (from the voice's own decay).
      EXPECT_NEAR(p / before, std::exp(-2.0), 4e-3) << rate << (fast ? " fast" : " slow");
      // Heard: the level of the percussion tone falls the same way. Windows
      // of three whole periods of the 16' ring.
      const std::size_t window = static_cast<std::size_t>(3.0 * 2.0 * rate / noteHz(60));
      EXPECT_NEAR(rms(out, frames, frames + window) / rms(out, 0, window), std::exp(-1.0), 0.01);

      // A second key while the first sounds: no retrigger, the decay goes on.
      const float held = p;
      rig.keyDown(0, 64);
      rig.render(256);
      EXPECT_LT(p, held);
    }
  }
  // With every key up and finished, the next key triggers again.
  OrganRig rig;
  rig.upper().setPerc3rdHarmonic(true);
  rig.keyDown(0, 60);
  rig.render(20000);
  rig.keyUp(0, 60);
  rig.render(4096);
  EXPECT_LT(rig.upper().percussionEnvelope(), 0.1f);
  rig.keyDown(0, 62);
  rig.render(1);
  EXPECT_NEAR(rig.upper().percussionEnvelope(), 0.34f, 1e-3);
}

// Every key of a chord sounds the shared percussion, but only the first
// voice of the block decays it: under a held chord it falls as fast as
// under one key.
TEST(OrganNoteGenerator, AHeldChordDecaysThePercussionAsOneKeyDoes) {
  auto envelopeAfter = [](std::initializer_list<int> keys) {
    OrganRig rig;
    rig.soloUpperDrawbar(2, 0.0f);
    rig.upper().setPerc2ndHarmonic(true);
    rig.upper().setPercFastDecay(true);
    for (const int key : keys) rig.keyDown(0, key);
    rig.render(2000);
    return rig.upper().percussionEnvelope();
  };
  const float one = envelopeAfter({60});
  EXPECT_NEAR(one, 0.34 * std::pow(1.0 - 1.0 / 2000.0, 2000), 1e-4);
  EXPECT_NEAR(envelopeAfter({60, 64, 67, 72}), one, 1e-6f);
}

// The percussion's second partial is the 1 1/3' pitch (six times the note)
// up to note 83 and the 2 2/3' pitch (three times the note) from note 84 on;
// the 4' partial beside it is twice as strong.
TEST(OrganNoteGenerator, PercussionTakesItsUpperPartialFromTheTwoAndTwoThirdsFromNote84) {
  for (const int note : {83, 84}) {
    OrganRig rig;
    rig.soloUpperDrawbar(2, 0.0f);
    rig.upper().setPerc2ndHarmonic(true);
    rig.keyDown(0, note);
    const std::vector<float> out = rig.render(4096 + 256);
    const std::vector<double> xw = qnl::test::hannWindow(out, 256, 4096);
    auto amplitude = [&](int harmonic) {
      return std::sqrt(qnl::test::powerAt(xw, 44100.0, harmonic * noteHz(note)));
    };
    const double fourFoot = amplitude(2);
    ASSERT_GT(fourFoot, 0.0) << note;
    const int upper = note < 84 ? 6 : 3, other = note < 84 ? 3 : 6;
    EXPECT_NEAR(amplitude(upper) / fourFoot, 0.5, 0.02) << note;
    EXPECT_LT(amplitude(other) / fourFoot, 0.02) << note;
  }
}

TEST(OrganNoteGenerator, KeyClickOnlyWhenOnAndOnlyPositive) {
  auto play = [](bool click) {
    OrganRig rig;
    rig.soloUpperDrawbar(2);
    rig.upper().setKeyClick(click);
    rig.keyDown(0, 60);
    return rig.render(4096);
  };
  const std::vector<float> plain = play(false), clicked = play(true);
  int louder = 0;
  for (int i = 0; i < 4096; ++i) {
    ASSERT_GE(clicked[i] - plain[i], -1e-6f) << i;
    if (clicked[i] - plain[i] > 1e-3f) ++louder;
  }
  EXPECT_GT(louder, 100);
  for (int i = 2500; i < 4096; ++i) ASSERT_NEAR(clicked[i], plain[i], 1e-6f) << i;
}

TEST(OrganNoteGenerator, ReleaseThatEndsMidBlockLeavesSilence) {
  OrganToneGenerator tone;
  tone.setManualKind(0);
  tone.setUpperPresetTab(0);
  tone.setUpperDrawbar(2, 8.0f);
  OrganNoteGenerator g;
  std::vector<float> l(2048, 0.0f), r(2048, 0.0f);
  float level = 0.0f;
  int32_t delta = 0, release = 0;
  EXPECT_FALSE(g.renderNote(l.data(), r.data(), &tone, 2048, 0.01, 0.01, false, 1, true, &level, 60,
                            &delta, &release));
  EXPECT_GT(level, 0.99f);
  // Released at once: the 882 Hz release ends within about 460 frames.
  std::fill(l.begin(), l.end(), 5.0f);
  std::fill(r.begin(), r.end(), 5.0f);
  EXPECT_TRUE(g.renderNote(l.data(), r.data(), &tone, 2048, 0.01, 0.01, true, 1, false, &level, 60,
                           &delta, &release));
  EXPECT_EQ(level, 0.0f);
  EXPECT_EQ(g.getState(), OrganNoteGenerator::kWaiting);
  EXPECT_EQ(g.getEnvelope(), 0.0f);
  for (int i = 1000; i < 2048; ++i) ASSERT_EQ(l[i], 5.0f);  // adds nothing
  EXPECT_NE(l[10], 5.0f);
}

TEST(OrganNoteGenerator, SustainHoldsTheReleaseAtTheDecayTime) {
  for (bool sustain : {false, true}) {
    OrganRig rig;
    rig.soloUpperDrawbar(2);
    rig.upper().setDecayTime(0.5f);  // 0.0002 per sample while held
    rig.midi(0xB0, 64, sustain ? 64 : 63);
    rig.keyDown(0, 60);
    rig.render(1024);
    rig.keyUp(0, 60);
    rig.render(5000);
    const float level = rig.voices[127].getLevel();
    if (sustain) {
      EXPECT_NEAR(level, std::pow(1.0 - 0.0002, 5000), 0.01);
    } else {
      EXPECT_EQ(level, 0.0f);
    }
  }
}

TEST(OrganNoteGenerator, RegistrationChangeRefillsTheRingsOfSoundingVoices) {
  OrganRig rig;
  rig.soloUpperDrawbar(2);
  rig.keyDown(0, 60);
  rig.keyDown(0, 67);
  rig.render(4096);
  const OrganNoteGenerator& a = rig.voices[127].getNoteGenerator();
  const OrganNoteGenerator& b = rig.voices[126].getNoteGenerator();
  const float before = a.ringEntry(100);
  rig.upper().setUpperDrawbar(3, 8.0f);
  rig.render(4096);
  EXPECT_NE(a.ringEntry(100), before);
  Manual m(0);
  EXPECT_NEAR(a.ringEntry(100),
              0.01 * (m.component(60, 2, 100, 8.0) + m.component(72, 4, 100, 8.0)), 1e-5);
  EXPECT_NEAR(b.ringEntry(100),
              0.01 * (m.component(67, 2, 100, 8.0) + m.component(79, 4, 100, 8.0)), 1e-5);
}

TEST(OrganNoteGenerator, ReadPositionStaysWithinTheRing) {
  // The highest key at the lowest rate in the longest blocks, for a while.
  OrganRig rig(22050.0f);
  rig.soloUpperDrawbar(8);
  rig.keyDown(0, 108);
  for (int b = 0; b < 40; ++b) {
    rig.render(8192, 8192);
    const double position = rig.voices[127].getNoteGenerator().getPosition();
    ASSERT_GE(position, 0.0);
    ASSERT_LT(position, 512.0 + 8192 * 512.0 * noteHz(108) / 22050.0 * 1.01);
  }
}

}  // namespace

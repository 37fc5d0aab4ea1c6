// The KestrinVst editor as the host sees it, opened without a window: the
// control values after open, what the mouse on each control sends, the
// keyboard's hit areas and keys following MIDI.

#include <algorithm>
#include <string>

#include "EditorDriver.h"
#include "KestrinVstTestSupport.h"
#include "MonoSynthEditorLayout.h"

using namespace kestrin_test;
using namespace kestrin_layout;
using qnl::host::EditorDriver;

namespace {

constexpr float kOneOver29 = 0.03448276f;

class Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(k.ok());
    k.host.clearAutomation();
    ASSERT_TRUE(editor.open());
  }
  float value(int32_t tag) {
    const auto v = editor.controlValue(tag);
    EXPECT_TRUE(v.has_value()) << "no control with tag " << tag;
    return v.value_or(-1.0f);
  }
  std::vector<AutomationNotice> clickNotices(int32_t x, int32_t y) {
    k.host.clearAutomation();
    editor.click(x, y);
    return k.host.automation();
  }
  static int32_t centreX(int32_t left) { return left + kButtonWidth / 2; }
  static constexpr int32_t kButtonY = (kButtonTop + kButtonBottom) / 2;

  Instance k;
  EditorDriver editor{*k};
};

}  // namespace

TEST_F(Editor, OpensAtItsSizeWithProgramZeroOnTheControls) {
  const auto size = editor.size();
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->first, 898);
  EXPECT_EQ(size->second, 288);
  EXPECT_FLOAT_EQ(value(0), 0.8f);
  EXPECT_FLOAT_EQ(value(3), 0.5f);
  EXPECT_FLOAT_EQ(value(2), 0.7f);
  EXPECT_FLOAT_EQ(value(4), 0.2f);
  EXPECT_FLOAT_EQ(value(5), 0.6f);
  EXPECT_FLOAT_EQ(value(16), 0.5f);
  EXPECT_FLOAT_EQ(value(15), 0.0f);
  EXPECT_FLOAT_EQ(value(14), 1.0f);
  for (int32_t t = 6; t <= 13; ++t) EXPECT_FLOAT_EQ(value(t), 1.0f) << "effect " << t;
  EXPECT_FLOAT_EQ(value(17), 0.0f);
  for (int32_t t = 18; t <= 31; ++t) EXPECT_FLOAT_EQ(value(t), 1.0f) << "voice " << t;
  EXPECT_FLOAT_EQ(value(32), 1.0f);
  for (int32_t t = 1000; t <= 1036; ++t) EXPECT_FLOAT_EQ(value(t), 0.0f);
  EXPECT_FALSE(editor.controlValue(1).has_value()) << "parameter 1 has no control";
  // Opening re-applies the current program: one notice per parameter.
  const auto notices = k.host.automation();
  ASSERT_EQ(notices.size(), 18u);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(notices[i], (AutomationNotice{i, kDefaults[i]}));
}

TEST_F(Editor, VoiceAndBankButtonsSelectVoices) {
  // Tag 23 with the first bank: voice 6.
  auto n = clickNotices(centreX(kVoiceLeft[6]), kButtonY);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0], (AutomationNotice{17, 6.5f * kOneOver29}));
  EXPECT_EQ(k->parameterDisplay(17), "Trombone");
  EXPECT_FLOAT_EQ(value(23), 0.0f);
  EXPECT_FLOAT_EQ(value(17), 1.0f);

  // The bank button flips the bank and keeps the button.
  n = clickNotices(centreX(kBankLeft), kButtonY);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0], (AutomationNotice{17, 21.5f * kOneOver29}));
  EXPECT_EQ(k->parameterDisplay(17), "Pulsar");
  EXPECT_FLOAT_EQ(value(32), 0.0f);
  EXPECT_FLOAT_EQ(value(23), 0.0f);
  n = clickNotices(centreX(kBankLeft), kButtonY);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0], (AutomationNotice{17, 6.5f * kOneOver29}));
  EXPECT_FLOAT_EQ(value(32), 1.0f);

  // Clicking the selected button selects it again and it stays lit.
  n = clickNotices(centreX(kVoiceLeft[6]), kButtonY);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].index, 17);
  EXPECT_FLOAT_EQ(value(23), 0.0f);
}

TEST_F(Editor, EveryVoiceButtonSendsItsVoiceAndTheLastIsCapped) {
  for (int bank = 0; bank < 2; ++bank) {
    for (int b = 0; b < 15; ++b) {
      const auto n = clickNotices(centreX(kVoiceLeft[b]), kButtonY);
      ASSERT_EQ(n.size(), 1u);
      const float w = (static_cast<float>(bank * 15 + b) + 0.5f) * kOneOver29;
      EXPECT_EQ(n[0].value, w >= 1.0f ? 1.0f : w) << "bank " << bank << " button " << b;
      EXPECT_EQ(k->parameterDisplay(17), kVoiceNames[bank * 15 + b]);
    }
    clickNotices(centreX(kBankLeft), kButtonY);
  }
  // Voice 29 (29.5 / 29 is more than 1) is sent as 1.0.
  clickNotices(centreX(kBankLeft), kButtonY);
  const auto n = clickNotices(centreX(kVoiceLeft[14]), kButtonY);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].value, 1.0f);
  EXPECT_EQ(k->parameterDisplay(17), "FuzGtr2");
}

TEST_F(Editor, EffectButtonsAndSwitchesSendTheInvertedValue) {
  for (int i = 0; i < 8; ++i) {
    const int32_t tag = 6 + i;
    auto n = clickNotices(centreX(kEffectLeft[i]), kButtonY);
    ASSERT_EQ(n.size(), 1u) << "tag " << tag;
    EXPECT_EQ(n[0], (AutomationNotice{tag, 1.0f})) << "switched on";
    EXPECT_FLOAT_EQ(value(tag), 0.0f);
    n = clickNotices(centreX(kEffectLeft[i]), kButtonY);
    EXPECT_EQ(n.at(0), (AutomationNotice{tag, 0.0f})) << "switched off";
  }
  // Growl on through its button: parameter 8 becomes 1.
  clickNotices(centreX(kEffectLeft[2]), kButtonY);
  EXPECT_FLOAT_EQ(k->getParameter(8), 1.0f);

  struct Case {
    Box box;
    int32_t tag;
    int position;
    int positions;
    float sent;
  };
  const Case cases[] = {
      {kOctaveBox, 16, 0, 3, 1.0f},       {kOctaveBox, 16, 1, 3, 0.5f},
      {kOctaveBox, 16, 2, 3, 0.0f},       {kNotePriorityBox, 15, 0, 3, 1.0f},
      {kNotePriorityBox, 15, 2, 3, 0.0f}, {kLegatoBox, 14, 0, 2, 1.0f},
      {kLegatoBox, 14, 1, 2, 0.0f},
  };
  for (const Case& c : cases) {
    const int32_t step = c.box.height() / c.positions;
    const auto n = clickNotices(c.box.left + 4, c.box.top + step * c.position + step / 2);
    ASSERT_EQ(n.size(), 1u) << "tag " << c.tag << " position " << c.position;
    EXPECT_EQ(n[0], (AutomationNotice{c.tag, c.sent}));
  }
  EXPECT_EQ(k->parameterDisplay(16), "-1");
  EXPECT_EQ(k->parameterDisplay(14), "Off");
}

TEST_F(Editor, SwitchesShowThePositionThatSounds) {
  // Values between the positions, as MIDI controllers send them, show the
  // position the plug-in plays (and displays): switches and buttons upside
  // down, so "On" and the first position of three at value 0.
  struct Case {
    int32_t tag;
    float value;
    const char* sounds;
    float shown;
  };
  const Case cases[] = {
      {8, 0.7f, "On", 0.0f},        {8, 0.5f, "On", 0.0f},       {8, 0.49f, "Off", 1.0f},
      {8, 64 / 127.0f, "On", 0.0f}, {6, 0.3f, "Off", 1.0f},      {13, 1.0f, "On", 0.0f},
      {14, 0.6f, "On", 0.0f},       {14, 0.4f, "Off", 1.0f},     {15, 0.2f, "Low", 1.0f},
      {15, 0.5f, "High", 0.5f},     {15, 0.7f, "Last", 0.0f},    {16, 0.3f, "-1", 1.0f},
      {16, 0.32f, "-1", 1.0f},      {16, 0.34f, "Normal", 0.5f}, {16, 0.65f, "Normal", 0.5f},
      {16, 0.7f, "+1", 0.0f},       {16, 0.74f, "+1", 0.0f},     {16, 1.0f, "+1", 0.0f},
  };
  for (const Case& c : cases) {
    k->setParameter(c.tag, c.value);
    EXPECT_EQ(k->parameterDisplay(c.tag), c.sounds) << "tag " << c.tag << " at " << c.value;
    EXPECT_FLOAT_EQ(value(c.tag), c.shown) << "tag " << c.tag << " at " << c.value;
  }
  // Every value of the octave controller shows the octave it plays.
  const std::string octaves[3] = {"-1", "Normal", "+1"};
  for (uint8_t c = 0; c < 128; ++c) {
    k.controller(16, c);
    k.render(kBlock);
    const std::string sounds = k->parameterDisplay(16);
    const int position = static_cast<int>(std::find(octaves, octaves + 3, sounds) - octaves);
    ASSERT_LT(position, 3) << sounds;
    EXPECT_FLOAT_EQ(value(16), 1.0f - position / 2.0f) << "controller value " << int{c};
  }
  // What the controls send is unchanged: from "+1" a click on the top
  // position sends 1.
  const int32_t step = kOctaveBox.height() / 3;
  const auto n = clickNotices(kOctaveBox.left + 4, kOctaveBox.top + step / 2);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0], (AutomationNotice{16, 1.0f}));
}

TEST_F(Editor, EveryKeyPlaysItsNoteWhereItIsSeen) {
  for (int32_t key = 0; key < kNumKeys; ++key) {
    const Box b = keyBox(key);
    // Black keys at their middle; white keys below the black keys.
    const int32_t x = b.left + b.width() / 2;
    const int32_t y = isBlackKey(key) ? b.top + b.height() / 2 : 270;
    ASSERT_TRUE(editor.press(x, y));
    EXPECT_FLOAT_EQ(value(1000 + key), 1.0f) << "key " << key;
    for (int32_t other = 0; other < kNumKeys; ++other)
      if (other != key) {
        ASSERT_FLOAT_EQ(value(1000 + other), 0.0f) << "key " << key << " hit " << other;
      }
    ASSERT_TRUE(editor.release(x, y));
    EXPECT_FLOAT_EQ(value(1000 + key), 0.0f);
  }
  // A black key drawn over a white one takes the click where they meet:
  // (315, 200) lies on C (297-320) and on C sharp (309-326).
  editor.press(315, 200);
  EXPECT_FLOAT_EQ(value(1001), 1.0f);
  EXPECT_FLOAT_EQ(value(1000), 0.0f);
  editor.release(315, 200);
  // Below the black key the same x is C.
  editor.press(315, 250);
  EXPECT_FLOAT_EQ(value(1000), 1.0f);
  editor.release(315, 250);
}

TEST_F(Editor, KeyPlaysItsNoteLikeAMidiNoteOfVelocity100) {
  // Key tag 1012 sends (500, 0.46875) on press and (501, 0.46875) on release:
  // note 60 at velocity 100, as the same note from MIDI.
  Instance midi;
  const Box b = keyBox(12);
  ASSERT_TRUE(editor.press(b.left + 10, 270));
  midi.noteOn(60, 100);
  const Stereo keyHeld = k.render(8192);
  const Stereo midiHeld = midi.render(8192);
  EXPECT_GT(peak(keyHeld.left), 0.01f);
  EXPECT_EQ(maxDifference(keyHeld.left, midiHeld.left), 0.0f);
  ASSERT_TRUE(editor.release(b.left + 10, 270));
  midi.noteOff(60);
  const Stereo keyAfter = k.render(8192);
  const Stereo midiAfter = midi.render(8192);
  EXPECT_EQ(maxDifference(keyAfter.left, midiAfter.left), 0.0f);
}

TEST_F(Editor, ClosingWithAKeyHeldReleasesItsNote) {
  // The release never comes from the mouse: closing lets go of the key, as
  // a note-off of the same note from MIDI would.
  Instance midi;
  const Box b = keyBox(12);  // note 60
  ASSERT_TRUE(editor.press(b.left + 10, 270));
  midi.noteOn(60, 100);
  const Stereo held = k.render(8192);
  EXPECT_GT(peak(held.left), 0.01f);
  EXPECT_EQ(maxDifference(held.left, midi.render(8192).left), 0.0f);
  editor.close();
  midi.noteOff(60);
  EXPECT_EQ(maxDifference(k.render(16384).left, midi.render(16384).left), 0.0f);
  // A key that MIDI holds is not the editor's to let go.
  ASSERT_TRUE(editor.open());
  k.noteOn(62);
  midi.noteOn(62);
  k.render(kBlock);
  midi.render(kBlock);
  EXPECT_FLOAT_EQ(value(1014), 1.0f);
  editor.close();
  EXPECT_EQ(maxDifference(k.render(8192).left, midi.render(8192).left), 0.0f);
}

TEST_F(Editor, MidiNotesMoveTheKeysOfTheirRange) {
  k.noteOn(84);
  k.render(kBlock);
  EXPECT_FLOAT_EQ(value(1036), 1.0f);
  k.noteOn(85);
  k.noteOn(47);
  k.render(kBlock);
  for (int32_t t = 1000; t < 1036; ++t) EXPECT_FLOAT_EQ(value(t), 0.0f);
  k.noteOff(84);
  k.render(kBlock);
  EXPECT_FLOAT_EQ(value(1036), 0.0f);
  k.noteOn(48);
  EXPECT_FLOAT_EQ(value(1000), 1.0f);
}

TEST_F(Editor, SlidersAndKnobFollowDragsToTheirEnds) {
  struct Case {
    int32_t tag;
    int32_t x;
    int32_t y;  // on the handle or knob
  };
  // Level's handle (0.8) is at 195 to 205.
  const Case cases[] = {{0, kSliderLeft[0] + 4, 200}, {5, kKnobBox.left + 15, kKnobBox.top + 15}};
  for (const Case& c : cases) {
    k.host.clearAutomation();
    editor.drag(c.x, c.y, c.x, c.y - 300);
    auto up = k.host.automation();
    ASSERT_FALSE(up.empty()) << "tag " << c.tag;
    for (std::size_t i = 0; i < up.size(); ++i) {
      EXPECT_EQ(up[i].index, c.tag);
      if (i > 0) {
        EXPECT_GT(up[i].value, up[i - 1].value);
      }
    }
    EXPECT_EQ(up.back().value, 1.0f);
    EXPECT_FLOAT_EQ(k->getParameter(c.tag), 1.0f);

    k.host.clearAutomation();
    const int32_t y = c.tag == 0 ? 190 : c.y;  // the handle is at the top now
    editor.drag(c.x, y, c.x, y + 400);
    auto down = k.host.automation();
    ASSERT_FALSE(down.empty());
    for (std::size_t i = 1; i < down.size(); ++i) EXPECT_LT(down[i].value, down[i - 1].value);
    EXPECT_EQ(down.back().value, 0.0f);
    EXPECT_FLOAT_EQ(value(c.tag), 0.0f);
  }
  // Shift makes the steps ten times finer.
  k->setParameter(5, 0.5f);
  editor.drag(224, 98, 224, 78);
  const float coarse = k->getParameter(5) - 0.5f;
  k->setParameter(5, 0.5f);
  editor.drag(224, 98, 224, 78, 8);
  const float fine = k->getParameter(5) - 0.5f;
  EXPECT_GT(fine, 0.0f);
  EXPECT_NEAR(fine * 10.0f, coarse, 1e-4f);
}

TEST_F(Editor, ChangesWhileClosedShowAtTheNextOpen) {
  editor.close();
  k->setParameter(1012, 1.0f);
  k->setParameter(5, 0.25f);
  k.noteOn(60);
  k.render(kBlock);
  EXPECT_FALSE(editor.controlValue(5).has_value()) << "closed: no controls";
  ASSERT_TRUE(editor.open());
  EXPECT_FLOAT_EQ(value(5), 0.25f);
  EXPECT_FLOAT_EQ(value(1012), 0.0f) << "key displays are not kept while closed";
  // Open and close again, twice.
  for (int i = 0; i < 2; ++i) {
    editor.close();
    ASSERT_TRUE(editor.open());
    EXPECT_FLOAT_EQ(value(5), 0.25f);
  }
}

TEST_F(Editor, PictureShowsPressedKeysAndLitButtons) {
  const auto before = editor.capture();
  ASSERT_TRUE(before.has_value());
  ASSERT_EQ(before->width, 898);
  ASSERT_EQ(before->height, 288);
  const Box c = keyBox(0);
  editor.press(c.left + 11, 270);
  const auto pressed = editor.capture();
  editor.release(c.left + 11, 270);
  const auto released = editor.capture();
  ASSERT_TRUE(pressed && released);
  EXPECT_NE(pressed->at(c.left + 11, 250), before->at(c.left + 11, 250));
  EXPECT_EQ(released->at(c.left + 11, 250), before->at(c.left + 11, 250));
  // Voice 0's button is lit, voice 1's is not; they differ in the picture.
  int differing = 0;
  for (int y = kButtonTop; y < kButtonBottom; ++y)
    for (int x = 0; x < kButtonWidth; ++x)
      if (before->at(kVoiceLeft[0] + x, y) != before->at(kVoiceLeft[1] + x, y)) ++differing;
  EXPECT_GT(differing, 50);
}

namespace {

// The module's editor does not open, and a note still sounds.
void expectNoEditorButSound(const char* module) {
  PluginHost host;
  std::string error;
  auto plugin = host.load(module, error);
  ASSERT_TRUE(plugin) << error;
  plugin->start(44100.0, kBlock);
  EditorDriver editor(*plugin);
  EXPECT_TRUE(editor.hasEditor());
  EXPECT_EQ(editor.size(), std::make_pair(898, 288)) << "the background is there";
  EXPECT_FALSE(editor.open());
  EXPECT_FALSE(editor.capture().has_value());
  editor.idle();
  MidiEventList notes(2);
  notes.addMidi(0, 0x90, 60, 100);
  plugin->processEvents(notes);
  float loudest = 0.0f;
  for (int b = 0; b < 16; ++b) {
    plugin->renderReplacing(kBlock);
    for (int i = 0; i < kBlock; ++i) loudest = std::max(loudest, std::fabs(plugin->output(0)[i]));
  }
  EXPECT_GT(loudest, 0.01f);
}

}  // namespace

TEST(EditorWithAMissingBitmap, DoesNotOpenAndThePluginPlaysOn) {
  expectNoEditorButSound(KESTRIN_VST_WITHOUT_KNOB_BITMAP);
}

TEST(EditorWithAMisSizedBitmap, DoesNotOpenAndThePluginPlaysOn) {
  // The knob's resource is a valid image of another size.
  expectNoEditorButSound(KESTRIN_VST_WITH_MIS_SIZED_KNOB_BITMAP);
}

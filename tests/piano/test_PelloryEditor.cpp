// Pellory's editor as the host sees it, opened without a window: the control
// values after open, what the mouse on each control sends, the keys playing
// their notes, the two pages switched both ways, hidden controls following
// parameter changes, and the picture of each page.

#include <set>
#include <thread>

#include "PelloryEditorFixture.h"

using namespace pellory_test;
using namespace piano_layout;
using qnl::host::EditorDriver;
using qnl::host::EditorImage;

namespace {

TEST_F(Editor, OpensAtItsSizeOnPageZeroWithTheCurrentProgram) {
  EXPECT_TRUE(p->hasFlag(effFlagsHasEditor));
  const auto size = editor.size();
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->first, 680);
  EXPECT_EQ(size->second, 270);
  EXPECT_FLOAT_EQ(value(0), 1.0f);
  for (int32_t t = 1; t <= 6; ++t) EXPECT_FLOAT_EQ(value(t), 0.0f) << "voicing " << t;
  EXPECT_FLOAT_EQ(value(7), 0.7f);
  EXPECT_FLOAT_EQ(value(8), 0.5f);
  // The effect switches show the inverted parameter: all off, so all 1.
  for (int32_t t : {9, 12, 15}) EXPECT_FLOAT_EQ(value(t), 1.0f) << "effect " << t;
  for (int32_t t = kFirstKeyTag; t <= kLastKeyTag; ++t) EXPECT_FLOAT_EQ(value(t), 0.0f);
  EXPECT_FLOAT_EQ(value(kToPage1Tag), 0.0f);
  // Page 1's controls wait off the frame.
  for (int32_t t : {10, 11, 13, 14, 16, 17, 18, 19, 20, kToPage0Tag, kPage1BackgroundTag})
    EXPECT_FALSE(shown(t)) << "tag " << t << " on page 0";
  // Opening re-applies the current program: one notice per parameter.
  const auto notices = p.host.automation();
  ASSERT_EQ(notices.size(), 21u);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(notices[i], (AutomationNotice{i, kDefaults[i]}));
}

TEST_F(Editor, ValuesSetBeforeOpeningShowWhenItOpens) {
  editor.close();
  p->setParameter(9, 1.0f);   // Chorus on
  p->setParameter(2, 1.0f);   // Harpsi on
  p->setParameter(8, 0.25f);  // Bass
  p->setParameter(17, 0.8f);  // RevSize, on page 1
  ASSERT_TRUE(editor.open());
  EXPECT_FLOAT_EQ(value(9), 0.0f);
  EXPECT_FLOAT_EQ(value(2), 1.0f);
  EXPECT_FLOAT_EQ(value(8), 0.25f);
  // A click turns the Chorus switch's control to 1: the parameter goes off.
  const auto n = clickNotices(midX(kChorusSwitchBox), midY(kChorusSwitchBox));
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0], (AutomationNotice{9, 0.0f}));
  EXPECT_FLOAT_EQ(value(9), 1.0f);
  EXPECT_FLOAT_EQ(p->getParameter(9), 0.0f);
  clickPageButton();
  EXPECT_FLOAT_EQ(value(17), 0.8f);
}

TEST_F(Editor, SwitchesSendTheirParameters) {
  struct Case {
    Box box;
    int32_t tag;
    float firstSent;  // by the first click; the second sends the other value
  };
  const Case cases[] = {
      {voicingSwitchBox(0), 0, 0.0f}, {voicingSwitchBox(1), 1, 1.0f},
      {voicingSwitchBox(2), 2, 1.0f}, {voicingSwitchBox(3), 3, 1.0f},
      {voicingSwitchBox(4), 4, 1.0f}, {voicingSwitchBox(5), 5, 1.0f},
      {voicingSwitchBox(6), 6, 1.0f}, {kReverbSwitchBox, 15, 1.0f},
      {kPhaserSwitchBox, 12, 1.0f},   {kChorusSwitchBox, 9, 1.0f},
  };
  for (const Case& c : cases) {
    auto n = clickNotices(midX(c.box), midY(c.box));
    ASSERT_EQ(n.size(), 1u) << "tag " << c.tag;
    EXPECT_EQ(n[0], (AutomationNotice{c.tag, c.firstSent})) << "tag " << c.tag;
    EXPECT_FLOAT_EQ(p->getParameter(c.tag), c.firstSent);
    n = clickNotices(midX(c.box), midY(c.box));
    ASSERT_EQ(n.size(), 1u) << "tag " << c.tag;
    EXPECT_EQ(n[0], (AutomationNotice{c.tag, 1.0f - c.firstSent})) << "tag " << c.tag;
  }
}

TEST_F(Editor, SwitchesShowWhetherTheySound) {
  // A switch sounds above 0.5. Values between off and on, as MIDI
  // controllers send them, show the setting in force: a voicing switch 1
  // when on, an effect switch 0 (lit) when on.
  struct Case {
    int32_t tag;
    float value;
    float shown;
  };
  const Case cases[] = {
      {9, 0.75f, 0.0f},  {9, 0.5f, 1.0f},  {9, 0.25f, 1.0f},  {12, 0.6f, 0.0f}, {12, 0.4f, 1.0f},
      {15, 0.51f, 0.0f}, {15, 0.5f, 1.0f}, {1, 0.3f, 0.0f},   {1, 0.75f, 1.0f}, {0, 0.5f, 0.0f},
      {0, 0.51f, 1.0f},  {2, 0.9f, 1.0f},  {6, 0.125f, 0.0f}, {6, 1.0f, 1.0f},  {5, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    p->setParameter(c.tag, c.value);
    EXPECT_FLOAT_EQ(value(c.tag), c.shown) << "tag " << c.tag << " at " << c.value;
  }
  // Through the controller map, in eighths: 96 is 0.75 (on), 64 is 0.5
  // (off), 40 is 0.25, 80 is 0.625.
  struct Controller {
    uint8_t number, c;
    int32_t tag;
    float shown;
  };
  const Controller controllers[] = {
      {14, 96, 9, 0.0f},  {14, 64, 9, 1.0f}, {17, 40, 1, 0.0f}, {17, 96, 1, 1.0f},
      {12, 80, 15, 0.0f}, {22, 80, 6, 1.0f}, {22, 60, 6, 0.0f},
  };
  for (const Controller& c : controllers) {
    p.controller(c.number, c.c);
    p.render(kBlock);
    EXPECT_FLOAT_EQ(value(c.tag), c.shown) << "controller " << int{c.number} << " at " << int{c.c};
  }
  // The settings stay as they sound when the editor opens again.
  editor.close();
  p->setParameter(9, 0.75f);
  p->setParameter(1, 0.3f);
  ASSERT_TRUE(editor.open());
  EXPECT_FLOAT_EQ(value(9), 0.0f);
  EXPECT_FLOAT_EQ(value(1), 0.0f);
  // A click switches what sounds: Chorus (on at 0.75) goes off.
  const auto n = clickNotices(midX(kChorusSwitchBox), midY(kChorusSwitchBox));
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0], (AutomationNotice{9, 0.0f}));
}

TEST_F(Editor, SlidersFollowDragsToTheirEnds) {
  for (const auto& [tag, box] : {std::pair{8, kBassSliderBox}, std::pair{7, kVolSliderBox}}) {
    const float start = p->getParameter(tag);
    // The handle's middle for the current value.
    const int32_t handleY =
        kSliderMaxPos - static_cast<int32_t>(std::lround(start * (kSliderMaxPos - kSliderMinPos))) +
        kSliderHandleHeight / 2;
    const int32_t x = midX(box);
    p.host.clearAutomation();
    editor.drag(x, handleY, x, handleY - 200);
    const auto up = p.host.automation();
    ASSERT_FALSE(up.empty()) << "tag " << tag;
    for (std::size_t i = 0; i < up.size(); ++i) {
      EXPECT_EQ(up[i].index, tag);
      if (i > 0) {
        EXPECT_GT(up[i].value, up[i - 1].value);
      }
    }
    EXPECT_EQ(up.back().value, 1.0f);
    EXPECT_FLOAT_EQ(value(tag), 1.0f);

    p.host.clearAutomation();
    const int32_t top = kSliderMinPos + kSliderHandleHeight / 2;
    editor.drag(x, top, x, top + 200);
    const auto down = p.host.automation();
    ASSERT_FALSE(down.empty());
    EXPECT_EQ(down.back(), (AutomationNotice{tag, 0.0f}));
    EXPECT_FLOAT_EQ(p->getParameter(tag), 0.0f);
  }
  // A press on the slot beside the handle brings the handle there.
  p.host.clearAutomation();
  editor.click(midX(kVolSliderBox), kSliderMinPos + kSliderHandleHeight / 2);
  const auto n = p.host.automation();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0], (AutomationNotice{7, 1.0f}));
}

TEST_F(Editor, EveryKeyIsPressedWhereItIsSeenAndTellsTheHostNothing) {
  for (int32_t k = 0; k < kNumKeys; ++k) {
    const auto [x, y] = keyPoint(k);
    p.host.clearAutomation();
    ASSERT_TRUE(editor.press(x, y));
    EXPECT_FLOAT_EQ(value(kFirstKeyTag + k), 1.0f) << "key " << k;
    for (int32_t other = 0; other < kNumKeys; ++other)
      if (other != k) {
        ASSERT_FLOAT_EQ(value(kFirstKeyTag + other), 0.0f) << "key " << k << " hit " << other;
      }
    ASSERT_TRUE(editor.release(x, y));
    EXPECT_FLOAT_EQ(value(kFirstKeyTag + k), 0.0f);
    // The keys are pseudo-parameters: the host hears of none of them.
    EXPECT_TRUE(p.host.automation().empty()) << "key " << k;
  }
  // Where a sharp lies over a natural, the sharp takes the click; in the
  // top octave too (F sharp 90 over G 91 at its right edge).
  for (int32_t sharp : {1, 5, 61, 63, 65}) {
    const Box b = keyBox(sharp);
    editor.press(b.right - 2, b.top + 20);
    EXPECT_FLOAT_EQ(value(kFirstKeyTag + sharp), 1.0f) << "sharp " << sharp;
    EXPECT_FLOAT_EQ(value(kFirstKeyTag + sharp + 1), 0.0f) << "natural right of " << sharp;
    editor.release(b.right - 2, b.top + 20);
    editor.press(b.left + 1, b.top + 20);
    EXPECT_FLOAT_EQ(value(kFirstKeyTag + sharp), 1.0f) << "sharp " << sharp;
    editor.release(b.left + 1, b.top + 20);
  }
}

TEST_F(Editor, TheLowestAndHighestKeysPlayNotes29And96) {
  for (const auto& [key, note] : {std::pair{0, 29}, std::pair{kNumKeys - 1, 96}}) {
    Instance byKey;
    Instance byMidi;
    EditorDriver keys(*byKey);
    ASSERT_TRUE(keys.open());
    const auto [x, y] = keyPoint(key);
    ASSERT_TRUE(keys.press(x, y));
    byMidi.noteOn(static_cast<uint8_t>(note), 100);
    const Stereo held = byKey.render(8192);
    const Stereo midiHeld = byMidi.render(8192);
    EXPECT_GT(peak(held.left), 0.001f) << "note " << note;
    EXPECT_EQ(held.left, midiHeld.left) << "note " << note << " held";
    ASSERT_TRUE(keys.release(x, y));
    byMidi.noteOff(static_cast<uint8_t>(note));
    const Stereo after = byKey.render(16384);
    const Stereo midiAfter = byMidi.render(16384);
    EXPECT_EQ(after.left, midiAfter.left) << "note " << note << " released";
  }
}

TEST_F(Editor, ClosingWithAKeyHeldReleasesItsNote) {
  Instance midi;
  const auto [x, y] = keyPoint(31);  // note 60
  ASSERT_TRUE(editor.press(x, y));
  midi.noteOn(60, 100);
  EXPECT_EQ(p.render(4096).left, midi.render(4096).left);
  editor.close();
  midi.noteOff(60);
  EXPECT_EQ(p.render(16384).left, midi.render(16384).left);
}

TEST_F(Editor, PageButtonsSwitchPagesWhenLetGo) {
  // The press alone changes nothing.
  ASSERT_TRUE(editor.press(midX(kPageButtonBox), midY(kPageButtonBox)));
  EXPECT_FLOAT_EQ(value(kToPage1Tag), 1.0f);
  EXPECT_TRUE(shown(kFirstKeyTag));
  EXPECT_FALSE(shown(17));
  ASSERT_TRUE(editor.release(midX(kPageButtonBox), midY(kPageButtonBox)));
  // Page 1: the knobs at the current values, the button back, no keys.
  for (const KnobPlace& k : kKnobs) EXPECT_FLOAT_EQ(value(k.tag), kDefaults[k.tag]) << k.tag;
  EXPECT_FLOAT_EQ(value(kToPage0Tag), 0.0f);
  EXPECT_TRUE(shown(kPage1BackgroundTag));
  for (int32_t t : {0, 6, 7, 8, 9, 12, 15, kFirstKeyTag, kLastKeyTag, kToPage1Tag})
    EXPECT_FALSE(shown(t)) << "tag " << t << " on page 1";
  // The button that led here waits off the frame, released.
  editor.press(midX(kPageButtonBox), midY(kPageButtonBox));
  EXPECT_FLOAT_EQ(value(kToPage0Tag), 1.0f);
  EXPECT_FALSE(shown(kToPage1Tag));
  editor.release(midX(kPageButtonBox), midY(kPageButtonBox));
  EXPECT_TRUE(shown(kFirstKeyTag));
  EXPECT_FLOAT_EQ(value(kToPage1Tag), 0.0f);
  EXPECT_FALSE(shown(kToPage0Tag));
  // Back and forth a few times more.
  for (int i = 0; i < 3; ++i) {
    clickPageButton();
    ASSERT_TRUE(shown(20));
    clickPageButton();
    ASSERT_TRUE(shown(kLastKeyTag));
  }
}

TEST_F(Editor, KnobsSendTheirParametersAndEmptyPlacesNothing) {
  clickPageButton();
  for (const KnobPlace& k : kKnobs) {
    p->setParameter(k.tag, 0.5f);
    p.host.clearAutomation();
    editor.drag(k.x, k.y, k.x, k.y - 250);
    const auto up = p.host.automation();
    ASSERT_FALSE(up.empty()) << "knob " << k.tag;
    for (const AutomationNotice& n : up) EXPECT_EQ(n.index, k.tag);
    EXPECT_EQ(up.back().value, 1.0f) << "knob " << k.tag;
    EXPECT_FLOAT_EQ(p->getParameter(k.tag), 1.0f);
  }
  // Between the knobs, on the page's background: nothing is sent or drawn.
  const auto before = editor.capture();
  for (const auto& [x, y] :
       {std::pair{250, 79}, std::pair{450, 215}, std::pair{100, 200}, std::pair{640, 100}}) {
    const auto n = clickNotices(x, y);
    EXPECT_TRUE(n.empty()) << "click at " << x << ", " << y;
    editor.drag(x, y, x, y - 50);
  }
  EXPECT_TRUE(p.host.automation().empty());
  const auto after = editor.capture();
  ASSERT_TRUE(before && after);
  EXPECT_EQ(before->pixels, after->pixels);
}

TEST_F(Editor, HiddenControlsFollowParameterChanges) {
  // Host automation of "RevSize" while page 0 is shown.
  p->setParameter(17, 0.25f);
  editor.idle();
  clickPageButton();
  EXPECT_FLOAT_EQ(value(17), 0.25f);
  // MIDI controller 12 ("Reverb") while page 1 is shown.
  p.controller(12, 127);
  p.controller(16, 0);  // "Piano" off
  p.controller(7, 0);   // "Vol"
  editor.idle();
  clickPageButton();
  EXPECT_FLOAT_EQ(value(15), 0.0f) << "reverb on: the switch shows 0";
  EXPECT_FLOAT_EQ(value(0), 0.0f);
  EXPECT_FLOAT_EQ(value(7), 0.0f);
  // A program change moves every control of both pages.
  p->setParameter(11, 0.1f);
  p->setProgram(1);
  EXPECT_FLOAT_EQ(value(15), 1.0f);
  EXPECT_FLOAT_EQ(value(0), 1.0f);
  clickPageButton();
  EXPECT_FLOAT_EQ(value(11), kDefaults[11]);
}

TEST_F(Editor, ClosedItTakesChangesAndReopensOnPageZero) {
  clickPageButton();
  editor.close();
  p->setParameter(13, 0.9f);
  p->setParameter(4, 1.0f);
  p->setParameter(kFirstKeyTag, 1.0f);
  p->setParameter(kFirstKeyTag, 0.0f);
  EXPECT_FALSE(editor.controlValue(4).has_value()) << "closed: no controls";
  EXPECT_FALSE(editor.capture().has_value());
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(editor.open());
    EXPECT_TRUE(shown(kFirstKeyTag)) << "round " << round;
    EXPECT_FLOAT_EQ(value(4), 1.0f);
    EXPECT_FLOAT_EQ(value(kFirstKeyTag), 0.0f);
    clickPageButton();
    EXPECT_FLOAT_EQ(value(13), 0.9f);
    editor.close();
  }
}

// The share of pixels that differ inside a box of two pictures.
double changedShare(const EditorImage& a, const EditorImage& b, const Box& box) {
  int changed = 0;
  for (int32_t y = box.top; y < box.bottom; ++y)
    for (int32_t x = box.left; x < box.right; ++x) changed += a.at(x, y) != b.at(x, y);
  return static_cast<double>(changed) / (box.width() * box.height());
}

TEST_F(Editor, PicturesShowPressedKeysLitSwitchesAndBothPages) {
  const auto page0 = editor.capture();
  ASSERT_TRUE(page0.has_value());
  ASSERT_EQ(page0->width, 680);
  ASSERT_EQ(page0->height, 270);
  std::set<uint32_t> colours(page0->pixels.begin(), page0->pixels.end());
  EXPECT_GT(colours.size(), 200u);

  // A pressed natural and a pressed sharp look pressed; released, as before.
  for (int32_t k : {31, 32}) {
    const auto [x, y] = keyPoint(k);
    editor.press(x, y);
    const auto pressed = editor.capture();
    editor.release(x, y);
    const auto released = editor.capture();
    ASSERT_TRUE(pressed && released);
    EXPECT_GT(changedShare(*page0, *pressed, keyBox(k)), 0.3) << "key " << k;
    EXPECT_EQ(released->pixels, page0->pixels) << "key " << k;
  }

  // A voicing switch and an effect switch change their pictures when on.
  editor.click(midX(voicingSwitchBox(3)), midY(voicingSwitchBox(3)));
  editor.click(midX(kPhaserSwitchBox), midY(kPhaserSwitchBox));
  const auto lit = editor.capture();
  ASSERT_TRUE(lit.has_value());
  EXPECT_GT(changedShare(*page0, *lit, voicingSwitchBox(3)), 0.1);
  EXPECT_GT(changedShare(*page0, *lit, kPhaserSwitchBox), 0.1);

  clickPageButton();
  const auto page1 = editor.capture();
  ASSERT_TRUE(page1.has_value());
  EXPECT_GT(changedShare(*page0, *page1, {0, 0, 680, 270}), 0.5);
  // Knobs at 0 and at 1 look different.
  const KnobPlace& k = kKnobs[0];
  p->setParameter(k.tag, 0.0f);
  const auto low = editor.capture();
  p->setParameter(k.tag, 1.0f);
  const auto high = editor.capture();
  ASSERT_TRUE(low && high);
  EXPECT_GT(changedShare(*low, *high, knobBox(k)), 0.02);
  clickPageButton();
  EXPECT_EQ(changedShare(*lit, *editor.capture(), {0, 0, 680, 270}), 0.0)
      << "page 0 comes back as it was";
}

// The module's editor does not open, and a note still sounds.
void expectNoEditorButSound(const char* module) {
  PluginHost host;
  std::string error;
  auto plugin = host.load(module, error);
  ASSERT_TRUE(plugin) << error;
  plugin->start(44100.0, kBlock);
  EditorDriver editor(*plugin);
  ASSERT_TRUE(editor.hasEditor());
  EXPECT_EQ(editor.size(), (std::pair<int32_t, int32_t>{680, 270}));
  for (int round = 0; round < 2; ++round) {
    host.clearAutomation();
    EXPECT_FALSE(editor.open()) << "round " << round;
    EXPECT_FALSE(editor.capture().has_value());
    EXPECT_TRUE(host.automation().empty()) << "a failed open re-applies no program";
    editor.idle();
  }
  plugin->setParameter(7, 0.5f);
  MidiEventList events(4);
  events.addMidi(0, 0x90, 60, 100);
  plugin->processEvents(events);
  plugin->renderReplacing(kBlock);
  plugin->renderReplacing(kBlock);
  EXPECT_GT(peak(std::vector<float>(plugin->output(0), plugin->output(0) + kBlock)), 0.001f);
}

TEST(EditorWithoutABitmap, DoesNotOpenAndThePluginPlaysOn) {
  expectNoEditorButSound(PELLORY_WITHOUT_KNOB_BITMAP);
}

TEST(EditorWithAMisSizedBitmap, DoesNotOpenAndThePluginPlaysOn) {
  // The knob's resource is a valid image of another size.
  expectNoEditorButSound(PELLORY_WITH_MIS_SIZED_KNOB_BITMAP);
}

}  // namespace

// Pellory's editor used with the mouse (pages both ways, keys, switches,
// knobs) while the audio thread renders and MIDI controllers and program
// changes move its controls from there; once the audio thread stops, one
// idle shows the plug-in's latest values on both pages; and changes from
// another thread reaching the controls at the next idle. Run under
// ThreadSanitizer, a data race fails the test.

#include <atomic>
#include <thread>

#include "PelloryEditorFixture.h"

using namespace pellory_test;
using namespace piano_layout;
using qnl::host::EditorDriver;

namespace {

bool inverted(int32_t index) {
  return index == 9 || index == 12 || index == 15;
}

// What the control of parameter i shows for value v: the faders v, the
// switches whether they sound (on above 0.5), the effect switches upside down.
float shownFor(int32_t i, float v) {
  if (i == 7 || i == 8) return v;
  return (v > 0.5f) != inverted(i) ? 1.0f : 0.0f;
}

}  // namespace

TEST(PelloryEditorConcurrency, MouseOnBothPagesWhileMidiMovesTheControlsFromTheAudioThread) {
  Instance p(44100.0, 128);
  ASSERT_TRUE(p.ok());
  EditorDriver editor(*p);
  ASSERT_TRUE(editor.open());

  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::thread audio([&] {
    // Controllers of switches and faders, and now and then a program change.
    const uint8_t controllers[] = {7, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 70};
    MidiEventList events(8);
    for (long b = 0; !stop.load(); ++b) {
      events.clear();
      const uint8_t cc = controllers[b % 12];
      events.addMidi(0, 0xB0, cc, static_cast<uint8_t>((b * 37) % 128));
      events.addMidi(1, 0x90, static_cast<uint8_t>(40 + b % 40), 90);
      if (b % 50 == 49) events.addMidi(2, 0xC0, static_cast<uint8_t>(b % 4));
      p->processEvents(events);
      p.render(128, 128);
      ++blocks;
    }
  });
  while (blocks.load() < 4) std::this_thread::yield();

  const Box button = kPageButtonBox;
  const int32_t bx = button.left + button.width() / 2, by = button.top + button.height() / 2;
  for (int round = 0; round < 8; ++round) {
    const Box key = keyBox(round * 8);
    editor.press(key.left + key.width() / 2, key.bottom - 6);
    editor.idle();
    editor.release(key.left + key.width() / 2, key.bottom - 6);
    const Box sw = voicingSwitchBox(round % kNumVoicingSwitches);
    editor.click(sw.left + 10, sw.top + 40);
    editor.click(kReverbSwitchBox.left + 10, kReverbSwitchBox.top + 5);
    editor.click(bx, by);  // page 1
    const KnobPlace& k = kKnobs[round % 9];
    editor.drag(k.x, k.y, k.x, k.y - 20);
    editor.idle();
    editor.click(bx, by);  // page 0
    editor.idle();
    if (round == 4) {
      editor.close();
      ASSERT_TRUE(editor.open());
    }
  }
  stop = true;
  audio.join();

  // The latest value of every parameter reaches its control, hidden or shown.
  editor.idle();
  for (int32_t i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15}) {
    const float v = p->getParameter(i);
    EXPECT_FLOAT_EQ(editor.controlValue(i).value_or(-1.0f), shownFor(i, v)) << "parameter " << i;
  }
  editor.click(bx, by);
  for (const KnobPlace& k : kKnobs)
    EXPECT_FLOAT_EQ(editor.controlValue(k.tag).value_or(-1.0f), p->getParameter(k.tag))
        << "parameter " << k.tag;
}

TEST_F(Editor, ChangesFromAnotherThreadMoveTheControlsAtTheNextIdle) {
  std::thread audio([&] {
    p->setParameter(7, 0.125f);
    p->setParameter(15, 1.0f);
    p->setParameter(14, 0.0f);
  });
  audio.join();
  EXPECT_FLOAT_EQ(value(7), 0.7f) << "moved outside the user-interface thread";
  editor.idle();
  EXPECT_FLOAT_EQ(value(7), 0.125f);
  EXPECT_FLOAT_EQ(value(15), 0.0f);
  clickPageButton();
  EXPECT_FLOAT_EQ(value(14), 0.0f);
  clickPageButton();

  // A change made here after one handed over from another thread wins, even
  // though the handed-over value is applied later, at the idle.
  std::thread([&] { p->setParameter(7, 0.25f); }).join();
  p->setParameter(7, 0.9f);
  EXPECT_FLOAT_EQ(value(7), 0.9f);
  editor.idle();
  EXPECT_FLOAT_EQ(p->getParameter(7), 0.9f);
  EXPECT_FLOAT_EQ(value(7), 0.9f);
}

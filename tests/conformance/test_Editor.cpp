// Plug-ins with an editor: it opens without a window and closes again, draws
// a picture of its size, and an open editor adds no heap operation or lock
// to the audio-thread calls. Plug-ins without an editor skip these checks.

#include <limits>
#include <set>

#include "EditorDriver.h"
#include "PluginConformance.h"
#include "RealtimeGuard.h"

namespace qnl::conformance {
namespace {

QNL_CONFORMANCE_SUITE(Editor);

using qnl::host::EditorDriver;

TEST_P(Editor, OpensAndClosesTwiceAndDrawsAPictureOfItsSize) {
  auto plugin = start(44100.0, 256);
  ASSERT_TRUE(plugin);
  EditorDriver editor(*plugin);
  if (!editor.hasEditor()) GTEST_SKIP() << where("no editor");
  const auto size = editor.size();
  ASSERT_TRUE(size.has_value()) << where("effEditGetRect gives no rectangle");
  EXPECT_GT(size->first, 0);
  EXPECT_GT(size->second, 0);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(editor.open()) << where("open " + std::to_string(round + 1));
    for (int i = 0; i < 3; ++i) editor.idle();
    const auto picture = editor.capture();
    ASSERT_TRUE(picture.has_value()) << where("no picture");
    EXPECT_EQ(picture->width, size->first);
    EXPECT_EQ(picture->height, size->second);
    std::set<uint32_t> colours(picture->pixels.begin(), picture->pixels.end());
    EXPECT_GT(colours.size(), 16u) << where("the picture is (nearly) blank");
    editor.close();
    editor.idle();  // idle of a closed editor does nothing
    EXPECT_FALSE(editor.capture().has_value()) << where("a closed editor still gives a picture");
  }
  // The rectangle stays the same after the editor was open.
  EXPECT_EQ(editor.size(), size);
}

TEST_P(Editor, AnOpenEditorAddsNoHeapOrLockToTheAudioCalls) {
  if (!RealtimeGuard::available())
    GTEST_SKIP() << "the allocation hooks are left out of sanitizer builds";
  const int channel = firstListenedChannel();
  constexpr int32_t kBlock = 256;
  auto plugin = start(44100.0, kBlock);
  ASSERT_TRUE(plugin);
  EditorDriver editor(*plugin);
  if (!editor.hasEditor()) GTEST_SKIP() << where("no editor");
  ASSERT_TRUE(editor.open());
  MidiEventList events(16);
  plugin->renderReplacing(kBlock);
  for (int block = 0; block < 100; ++block) {
    events.clear();
    // Notes across the keyboard (an editor may show them) and controllers
    // (which change parameters the editor shows).
    const int note = 36 + (block * 5) % 60;
    noteOn(events, 0, channel, note);
    noteOff(events, kBlock / 2, channel, note);
    events.addMidi(3, static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(block % 128),
                   static_cast<uint8_t>((block * 37) % 128));
    const std::string at = " in block " + std::to_string(block);
    {
      RealtimeGuard guard;
      plugin->processEvents(events);
      plugin->setParameter(block % plugin->numParams(), static_cast<float>(block % 11) / 10.0f);
      plugin->renderReplacing(kBlock);
      guard.disarm();
      ASSERT_FALSE(guard.violated())
          << where("audio calls with the editor open" + at + ": " + guard.report());
    }
    if (block % 10 == 0) editor.idle();
  }
  editor.close();
}

// A value that is not a number leaves the editor as it was, one far out of
// range shows as the nearest end: the controls follow the value the plug-in
// keeps, not the one the host sent.
TEST_P(Editor, ValuesThatAreNotNumbersOrOutOfRangeShowAsTheValueKept) {
  auto plugin = start(44100.0, 256);
  ASSERT_TRUE(plugin);
  EditorDriver editor(*plugin);
  if (!editor.hasEditor()) GTEST_SKIP() << where("no editor");
  ASSERT_TRUE(editor.open());
  const auto shown = [&](int32_t index, float value) {
    plugin->setParameter(index, value);
    editor.idle();
    return editor.capture().value_or(qnl::host::EditorImage{}).pixels;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (int32_t i = 0; i < plugin->numParams(); ++i) {
    const auto quarter = shown(i, 0.25f);
    EXPECT_TRUE(shown(i, nan) == quarter)
        << where("parameter " + std::to_string(i) + " set to NaN");
    EXPECT_TRUE(shown(i, inf) == quarter)
        << where("parameter " + std::to_string(i) + " set to inf");
    const auto top = shown(i, 1.0f);
    shown(i, 0.25f);
    EXPECT_TRUE(shown(i, 1e30f) == top) << where("parameter " + std::to_string(i) + " set to 1e30");
    const auto bottom = shown(i, 0.0f);
    shown(i, 0.25f);
    EXPECT_TRUE(shown(i, -1.0f) == bottom)
        << where("parameter " + std::to_string(i) + " set to -1");
  }
  editor.close();
}

}  // namespace
}  // namespace qnl::conformance

// Plug-ins with an editor: the user-interface thread opens, idles and closes
// the editor while the audio thread renders, takes MIDI and sets parameters
// (as MIDI controller maps and automation do there). Run under
// ThreadSanitizer, a data race fails the test; the audio thread never waits
// for the editor.

#include <atomic>
#include <thread>

#include "EditorDriver.h"
#include "PluginConformance.h"

namespace qnl::conformance {
namespace {

QNL_CONFORMANCE_SUITE(EditorThreads);

using qnl::host::EditorDriver;

TEST_P(EditorThreads, OpenAndCloseWhileTheAudioThreadRendersAndSetsParameters) {
  const int channel = firstListenedChannel();
  constexpr int32_t kBlock = 128;
  auto plugin = start(44100.0, kBlock);
  ASSERT_TRUE(plugin);
  EditorDriver editor(*plugin);
  if (!editor.hasEditor()) GTEST_SKIP() << where("no editor");
  const int32_t params = plugin->numParams();

  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::thread audio([&] {
    MidiEventList events(8);
    std::mt19937 random(kSeed + 7);
    std::uniform_real_distribution<float> anyValue(0.0f, 1.0f);
    for (long b = 0; !stop.load(); ++b) {
      events.clear();
      const int note = 36 + static_cast<int>(b % 60);
      noteOn(events, 0, channel, note);
      noteOff(events, kBlock - 1, channel, note);
      plugin->processEvents(events);
      plugin->setParameter(static_cast<int32_t>(b % params), anyValue(random));
      plugin->renderReplacing(kBlock);
      ++blocks;
    }
  });

  // Wait until the audio thread runs, so the editor meets it.
  while (blocks.load() < 4) std::this_thread::yield();
  int opened = 0;
  for (int round = 0; round < 6; ++round) {
    if (editor.open()) ++opened;
    const long until = blocks.load() + 8;
    while (blocks.load() < until) {
      editor.idle();
      std::this_thread::yield();
    }
    (void)editor.capture();
    editor.close();
  }
  stop = true;
  audio.join();
  EXPECT_EQ(opened, 6) << where("the editor did not open every time");
  expectSilentAfterAllNotesOff(*plugin, 44100.0, "after the editor rounds");
}

}  // namespace
}  // namespace qnl::conformance

// Parameter changes between short sub-blocks while notes play, from the host
// and from MIDI controllers and program changes the plug-in may map to
// parameters (and report back to the host).

#include "PluginConformance.h"

namespace qnl::conformance {
namespace {

QNL_CONFORMANCE_SUITE(Automation);

constexpr int32_t kSubBlock = 32;

TEST_P(Automation, RandomValuesBetweenSubBlocksKeepTheOutputFinite) {
  const int channel = firstListenedChannel();
  auto plugin = start(44100.0, 512);
  ASSERT_TRUE(plugin);
  const int32_t n = plugin->numParams();
  ASSERT_GT(n, 0);

  std::uniform_int_distribution<int32_t> anyIndex(0, n - 1);
  std::uniform_real_distribution<float> anyValue(0.0f, 1.0f);
  std::uniform_int_distribution<int> kind(0, 7);
  std::uniform_int_distribution<int> anyNote(36, 84);
  MidiEventList events(8);

  // First every parameter through its edges and middle, then random values
  // (an eighth of them exactly 0 and an eighth exactly 1), about a second in all.
  std::vector<std::pair<int32_t, float>> changes;
  for (int32_t i = 0; i < n; ++i)
    for (const float v : {0.0f, 1.0f, 0.5f}) changes.emplace_back(i, v);
  const int randomSubBlocks = 44100 / kSubBlock;
  for (int k = 0; k < randomSubBlocks; ++k) {
    const int which = kind(random_);
    changes.emplace_back(anyIndex(random_), which == 0   ? 0.0f
                                            : which == 1 ? 1.0f
                                                         : anyValue(random_));
  }

  int note = -1;
  SignalStats stats;
  std::uniform_int_distribution<int> anyData(0, 127);
  host_.clearAutomation();
  for (std::size_t k = 0; k < changes.size(); ++k) {
    events.clear();
    if (k % 48 == 0) {
      // A new note every 48 sub-blocks, overlapping the old one briefly.
      const int next = anyNote(random_);
      noteOn(events, 0, channel, next);
      if (note >= 0) noteOff(events, kSubBlock / 2, channel, note);
      note = next;
    }
    // Every controller in turn (all notes off and the like excepted), and
    // now and then a program change.
    const auto controller = static_cast<uint8_t>(k % 120);
    events.addMidi(1, static_cast<uint8_t>(0xB0 | channel), controller,
                   static_cast<uint8_t>(k % 3 == 0   ? 127
                                        : k % 3 == 1 ? 0
                                                     : anyData(random_)));
    if (k % 200 == 100)
      events.addMidi(2, static_cast<uint8_t>(0xC0 | channel),
                     static_cast<uint8_t>(anyData(random_)));
    plugin->processEvents(events);
    plugin->setParameter(changes[k].first, changes[k].second);
    const SignalStats part = renderBlock(*plugin, kSubBlock);
    stats.merge(part);
    ASSERT_TRUE(part.sane()) << where("after setting parameter " +
                                      std::to_string(changes[k].first) + " to " +
                                      std::to_string(changes[k].second) + " (change " +
                                      std::to_string(k) + "): " + part.describe());
  }
  EXPECT_TRUE(stats.sane()) << where(stats.describe());
  expectNoticesNameParameters();
}

}  // namespace
}  // namespace qnl::conformance

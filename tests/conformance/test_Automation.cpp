// Parameter changes between short sub-blocks while notes play, from the host
// and from MIDI controllers and program changes the plug-in may map to
// parameters (and report back to the host).

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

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

// What a broken automation curve may send. A value that is not a number
// (NaN, an infinity) changes nothing; one outside 0 to 1 counts as the
// nearest end. What the host reads back and shows is always a legal value.
TEST_P(Automation, ValuesThatAreNotNumbersOrOutOfRangeLeaveLegalValues) {
  auto plugin = start(44100.0, 512);
  ASSERT_TRUE(plugin);
  struct Case {
    float value;
    float expected;  // NaN: the value before
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {{nan, nan},   {inf, nan},    {-inf, nan},   {1e30f, 1.0f},
                        {1.5f, 1.0f}, {-1.0f, 0.0f}, {-1e30f, 0.0f}};
  for (int32_t i = 0; i < plugin->numParams(); ++i) {
    for (const Case& c : cases) {
      plugin->setParameter(i, 0.25f);
      const std::string before = plugin->parameterDisplay(i);
      plugin->setParameter(i, c.value);
      const std::string what =
          "parameter " + std::to_string(i) + " set to " + std::to_string(c.value);
      const float expected = std::isnan(c.expected) ? 0.25f : c.expected;
      EXPECT_EQ(plugin->getParameter(i), expected) << where(what);
      const std::string shown = plugin->parameterDisplay(i);
      plugin->setParameter(i, expected);
      EXPECT_EQ(shown, plugin->parameterDisplay(i)) << where(what);
      if (std::isnan(c.expected)) {
        EXPECT_EQ(shown, before) << where(what);
      }
    }
  }
}

// Every parameter at once, while notes play: values that are not numbers
// leave the sound as it was, values far out of range sound as the nearest
// end would.
TEST_P(Automation, SoundOfValuesThatAreNotNumbersOrOutOfRange) {
  const int channel = firstListenedChannel();
  constexpr int32_t kBlock = 256;
  // Every parameter at `good` from block 10, then `again` (when given)
  // every third block.
  const auto render = [&](float good, std::optional<float> again) {
    auto plugin = start(44100.0, kBlock);
    std::vector<float> out;
    if (!plugin) return out;
    MidiEventList events(8);
    for (const int note : {48, 60, 64, 67}) noteOn(events, 0, channel, note);
    plugin->processEvents(events);
    for (int block = 0; block < 40; ++block) {
      for (int32_t i = 0; i < plugin->numParams(); ++i) {
        if (block == 10) plugin->setParameter(i, good);
        if (again && block > 10 && block % 3 == 1) plugin->setParameter(i, *again);
      }
      EXPECT_TRUE(plugin->renderReplacing(kBlock));
      for (int32_t k = 0; k < kBlock; ++k) out.push_back(plugin->output(0)[k]);
    }
    return out;
  };
  struct Case {
    float bad, good;
    bool changesNothing;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const Case c : {Case{nan, 0.7f, true}, Case{inf, 0.3f, true}, Case{-inf, 0.6f, true},
                       Case{1e30f, 1.0f, false}, Case{-1e30f, 0.0f, false}}) {
    const std::vector<float> bad = render(c.good, c.bad);
    const std::vector<float> good =
        render(c.good, c.changesNothing ? std::nullopt : std::optional<float>(c.good));
    ASSERT_EQ(bad.size(), good.size());
    std::size_t differ = 0;
    for (std::size_t k = 0; k < bad.size(); ++k) differ += bad[k] == good[k] ? 0 : 1;
    EXPECT_EQ(differ, 0u) << where("every parameter set to " + std::to_string(c.bad) + " after " +
                                   std::to_string(c.good));
  }
}

}  // namespace
}  // namespace qnl::conformance

// Rendering at every common sample rate and block size, and the two process calls.

#include <cmath>

#include "PluginConformance.h"

namespace qnl::conformance {
namespace {

QNL_CONFORMANCE_SUITE(Audio);

constexpr double kRates[] = {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
constexpr int32_t kBlocks[] = {1, 7, 64, 256, 512, 4096};

TEST_P(Audio, EveryRateAndBlockSizeRendersCleanSound) {
  const uint32_t listened = listenedChannels();
  ASSERT_NE(listened, 0u) << where("a note on any of the 16 channels stays silent");
  std::uniform_int_distribution<int> anyChannel(0, 15);
  std::uniform_int_distribution<int> anyNote(48, 72);
  for (const double rate : kRates) {
    for (const int32_t block : kBlocks) {
      const std::string at =
          std::to_string(static_cast<int>(rate)) + " Hz, blocks of " + std::to_string(block);
      auto plugin = start(rate, block);
      ASSERT_TRUE(plugin);
      const int channel = anyChannel(random_);
      const int note = anyNote(random_);
      std::uniform_int_distribution<int32_t> anyOffset(0, block - 1);
      // A short note: about 0.15 s, at least three blocks; released in the last block.
      const int64_t wanted =
          std::max<int64_t>(3 * int64_t{block}, static_cast<int64_t>(0.15 * rate));
      const int64_t blocks = (wanted + block - 1) / block;
      MidiEventList events(4);
      SignalStats stats;
      for (int64_t b = 0; b < blocks; ++b) {
        events.clear();
        if (b == 0) noteOn(events, anyOffset(random_), channel, note);
        if (b == blocks - 1) noteOff(events, anyOffset(random_), channel, note);
        if (!events.empty()) plugin->processEvents(events);
        stats.merge(renderBlock(*plugin, block));
      }
      EXPECT_TRUE(stats.sane()) << where(at + ", note " + std::to_string(note) + ": " +
                                         stats.describe());
      if (listened & (1u << channel)) {
        EXPECT_GT(stats.peak(), SignalStats::kAudible)
            << where(at + ": silent with note " + std::to_string(note) + " on channel " +
                     std::to_string(channel + 1));
      }
      if (block == 512) {
        // Once per rate: the release tail decays to silence without
        // subnormals or other bad samples on the way.
        SignalStats tail;
        const bool silent = renderUntilSilent(*plugin, rate, 10.0, tail);
        EXPECT_TRUE(tail.sane()) << where(at + ", release tail: " + tail.describe());
        EXPECT_TRUE(silent) << where(at + ": still sounding 10 s after the note was released");
      }
    }
  }
}

TEST_P(Audio, ProcessAddsAndProcessReplacingOverwrites) {
  const uint32_t listened = listenedChannels();
  ASSERT_NE(listened, 0u) << where("a note on any of the 16 channels stays silent");
  const int channel = firstListenedChannel();
  constexpr int32_t kBlock = 256;
  constexpr float kHeld = 1.0f;  // what the host's buffers hold before process
  auto plugin = start(44100.0, kBlock);
  ASSERT_TRUE(plugin);
  const int32_t outputs = plugin->numOutputs();

  // Before any note: process leaves the buffers as they were.
  for (int b = 0; b < 4; ++b) {
    plugin->fillOutputs(kHeld);
    ASSERT_TRUE(plugin->renderAccumulating(kBlock));
    for (int32_t c = 0; c < outputs; ++c)
      for (int32_t i = 0; i < kBlock; ++i)
        ASSERT_NEAR(plugin->output(c)[i], kHeld, SignalStats::kAudible)
            << where("process with no note playing changed what the buffer held (channel " +
                     std::to_string(c) + ", frame " + std::to_string(i) + ")");
  }

  MidiEventList events(4);
  noteOn(events, 0, channel, 60);
  plugin->processEvents(events);
  SignalStats replaced;
  double sum = 0.0;
  std::size_t count = 0;
  float addedPeak = 0.0f;
  for (int b = 0; b < 32; ++b) {
    // processReplacing writes every sample (the buffers hold a NaN pattern).
    replaced.merge(renderBlock(*plugin, kBlock));
    // process adds the voice to what the buffers hold.
    plugin->fillOutputs(kHeld);
    ASSERT_TRUE(plugin->renderAccumulating(kBlock));
    for (int32_t c = 0; c < outputs; ++c) {
      float* x = plugin->output(c);
      for (int32_t i = 0; i < kBlock; ++i) {
        ASSERT_TRUE(std::isfinite(x[i])) << where("process gave a sample that is not finite");
        sum += x[i];
        ++count;
        addedPeak = std::max(addedPeak, std::fabs(x[i] - kHeld));
        x[i] -= kHeld;
      }
    }
    SignalStats added;
    added.scan(plugin->outputPointers(), outputs, kBlock);
    ASSERT_LE(added.peak(), SignalStats::kCeiling) << where("process: " + added.describe());
  }
  EXPECT_TRUE(replaced.sane()) << where("processReplacing: " + replaced.describe());
  EXPECT_GT(replaced.peak(), SignalStats::kAudible)
      << where("processReplacing silent with a note playing");
  EXPECT_GT(addedPeak, SignalStats::kAudible) << where("process added nothing with a note playing");
  EXPECT_NEAR(sum / static_cast<double>(count), kHeld, 0.5)
      << where("process with a note playing did not keep what the buffers held");
}

// A note starts on the sample its offset names: on a fresh instance every
// output is silent up to that sample and sounds from it, for offsets at
// both ends of a block and for a note sent with the second block. A note
// played one sample late, or every note behind the same delay, fails.
TEST_P(Audio, NotesStartOnTheSampleOfTheirOffset) {
  constexpr int32_t kBlock = 64;
  // Below any sound, above the tiny offsets some code adds against
  // subnormal numbers.
  constexpr float kFloor = 1.0e-9f;
  struct Start {
    int32_t block;  // the block whose event list carries the note
    int32_t offset;
  };
  const int channel = firstListenedChannel();
  for (const Start note :
       {Start{0, 0}, Start{0, 1}, Start{0, 2}, Start{0, kBlock - 1}, Start{1, 5}}) {
    const int64_t at = int64_t{note.block} * kBlock + note.offset;
    const std::string what = "note with offset " + std::to_string(note.offset) + " in block " +
                             std::to_string(note.block) + " (sample " + std::to_string(at) + ")";
    auto plugin = start(44100.0, kBlock);
    ASSERT_TRUE(plugin);
    const int32_t outputs = plugin->numOutputs();
    float before = 0.0f;  // loudest sample before the start
    float first = 0.0f;   // loudest output at the start
    SignalStats sound;
    for (int32_t b = 0; b < 8; ++b) {
      if (b == note.block) {
        MidiEventList events(4);
        noteOn(events, note.offset, channel, 60);
        plugin->processEvents(events);
      }
      const SignalStats stats = renderBlock(*plugin, kBlock);
      ASSERT_TRUE(stats.sane()) << where(what + ": " + stats.describe());
      if (b >= note.block) sound.merge(stats);
      for (int32_t c = 0; c < outputs; ++c) {
        const float* x = plugin->output(c);
        for (int32_t i = 0; i < kBlock; ++i) {
          const int64_t n = int64_t{b} * kBlock + i;
          if (n < at) before = std::max(before, std::fabs(x[i]));
          if (n == at) first = std::max(first, std::fabs(x[i]));
        }
      }
    }
    EXPECT_LE(before, kFloor) << where(what + ": sounds before its offset (peak " +
                                       std::to_string(before) + ")");
    EXPECT_GT(first, kFloor) << where(what + ": silent on the sample of its offset");
    EXPECT_GT(sound.peak(), SignalStats::kAudible) << where(what + ": never sounds");
  }
}

}  // namespace
}  // namespace qnl::conformance

// Sample-rate and block-size changes, suspend/resume cycles, and blocks
// larger than the host announced.

#include "PluginConformance.h"

namespace qnl::conformance {
namespace {

// These tests change what the host has announced to a live plug-in (sample rate, block size,
// suspended or running) and check that it still renders sound samples. Each one plays on the
// channel from firstListenedChannel, because a note on another channel might stay silent. The
// SignalStats gathered while rendering decide the outcome: sane() applies throughout, peak() just
// where a note must be heard.
QNL_CONFORMANCE_SUITE(HostChanges);

TEST_P(HostChanges, RateAndBlockSizeChangesBetweenBlocks) {
  const int channel = firstListenedChannel();
  auto plugin = start(44100.0, 512);
  ASSERT_TRUE(plugin);
  const struct {
    double rate;
    int32_t block;
    bool suspend;
  } steps[] = {{48000.0, 256, true}, {22050.0, 4096, true}, {192000.0, 64, true},
               {96000.0, 1, true},   {44100.0, 512, false}, {88200.0, 512, false},
               {22050.0, 7, true},   {8000.0, 333, true},   {384000.0, 2048, true},
               {44100.0, 512, true}};
  int note = 60;
  for (const auto& step : steps) {
    const std::string at = std::to_string(static_cast<int>(step.rate)) + " Hz, blocks of " +
                           std::to_string(step.block) +
                           (step.suspend ? " (suspended to change)" : " (while running)");
    // The steps at 44100 Hz and 88200 Hz marked false skip suspend and resume, so the new settings
    // reach a running plug-in. The first of them also takes the block from 1 to 512 frames.
    if (step.suspend) plugin->suspend();
    plugin->setSampleRate(step.rate);
    plugin->setBlockSize(step.block);
    // The host-side buffers must follow the new size before rendering, as when a step goes from
    // 256 to 4096 frames.
    plugin->prepareBuffers(step.block);
    if (step.suspend) plugin->resume();
    MidiEventList events(4);
    noteOn(events, 0, channel, ++note);
    // A tenth of a second at the new rate: 800 frames at 8000 Hz, 38400 at 384000 Hz.
    const auto frames = static_cast<int64_t>(0.1 * step.rate);
    SignalStats stats = renderReplacing(*plugin, frames, &events);
    events.clear();
    noteOff(events, 0, channel, note);
    stats.merge(renderReplacing(*plugin, frames / 2, &events));
    EXPECT_TRUE(stats.sane()) << where(at + ": " + stats.describe());
    EXPECT_GT(stats.peak(), SignalStats::kAudible) << where(at + ": a note stays silent");
  }
}

TEST_P(HostChanges, SuspendResumeCycles) {
  const int channel = firstListenedChannel();
  auto plugin = start(44100.0, 256);
  ASSERT_TRUE(plugin);
  for (int cycle = 0; cycle < 20; ++cycle) {
    // Cleared in each cycle, so that a request for MIDI seen below comes from this cycle's resume
    // and not from an earlier one.
    host_.resetCallbackCounts();
    plugin->suspend();
    if (cycle % 3 == 0) plugin->suspend();  // twice in a row
    plugin->resume();
    if (cycle % 4 == 0) plugin->resume();
    ASSERT_TRUE(host_.midiRequested())
        << where("resume did not ask the host for MIDI (cycle " + std::to_string(cycle) + ")");
    MidiEventList events(4);
    noteOn(events, 0, channel, 48 + cycle);
    // Some cycles end with the note still held when the plug-in is suspended.
    if (cycle % 2 == 0) noteOff(events, 100, channel, 48 + cycle);
    const SignalStats stats = renderReplacing(*plugin, 2048, &events);
    EXPECT_TRUE(stats.sane()) << where("suspend/resume cycle " + std::to_string(cycle) + ": " +
                                       stats.describe());
  }
}

TEST_P(HostChanges, BlocksLargerThanAnnounced) {
  const int channel = firstListenedChannel();
  for (const int32_t announced : {64, 512}) {
    auto plugin = start(44100.0, announced);
    ASSERT_TRUE(plugin);
    // Room for the largest block below, while the plug-in itself has been told to expect just 64
    // or 512 frames.
    plugin->prepareBuffers(16384);
    MidiEventList events(4);
    noteOn(events, 0, channel, 60);
    plugin->processEvents(events);
    for (const int32_t frames : {announced + 1, 4096, 10000, 16384, announced, 3}) {
      const SignalStats stats = renderBlock(*plugin, frames);
      const std::string at =
          "block of " + std::to_string(frames) + " after announcing " + std::to_string(announced);
      EXPECT_TRUE(stats.sane()) << where(at + ": " + stats.describe());
      // The first block is 65 or 513 frames, perhaps too short for a slow attack to become
      // audible, so loudness is asked for from 4096 frames up.
      if (frames >= 4096) {
        EXPECT_GT(stats.peak(), SignalStats::kAudible) << where(at + ": silent");
      }
      // process on a large block, too.
      plugin->fillOutputs(0.0f);
      ASSERT_TRUE(plugin->renderAccumulating(frames));
      SignalStats added;
      added.scan(plugin->outputPointers(), plugin->numOutputs(), frames);
      EXPECT_TRUE(added.sane()) << where("process, " + at + ": " + added.describe());
    }
  }
}

}  // namespace
}  // namespace qnl::conformance

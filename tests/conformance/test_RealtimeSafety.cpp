// No heap operation and no lock in the audio-thread calls (processEvents,
// process, processReplacing, and setParameter as host automation calls it
// there) once the plug-in has rendered its first block at the announced size.

#include "PluginConformance.h"
#include "RealtimeGuard.h"

namespace qnl::conformance {
namespace {

QNL_CONFORMANCE_SUITE(RealtimeSafety);

constexpr int32_t kBlock = 512;

// Fills `events` with a block's worth of what a host sends while playing:
// notes across the keyboard, every controller in turn,
// program changes, pitch bend, pressure and an all-notes-off now and then.
void busyBlock(MidiEventList& events, std::mt19937& random, int channel, int block) {
  std::uniform_int_distribution<int> anyData(0, 127);
  std::uniform_int_distribution<int32_t> anyOffset(0, kBlock - 1);
  const auto status = [&](int s) { return static_cast<uint8_t>(s | channel); };
  events.clear();
  const int note = 36 + (block * 7) % 60;
  events.addMidi(anyOffset(random), status(0x90), static_cast<uint8_t>(note), 100);
  events.addMidi(anyOffset(random), status(0x80), static_cast<uint8_t>(note + 5), 0);
  for (int k = 0; k < 4; ++k) {
    events.addMidi(anyOffset(random), status(0xB0), static_cast<uint8_t>((block * 4 + k) % 128),
                   static_cast<uint8_t>(anyData(random)));
  }
  events.addMidi(anyOffset(random), status(0xE0), static_cast<uint8_t>(anyData(random)),
                 static_cast<uint8_t>(anyData(random)));
  events.addMidi(anyOffset(random), status(0xD0), static_cast<uint8_t>(anyData(random)));
  events.addMidi(anyOffset(random), status(0xA0), static_cast<uint8_t>(note), 64);
  if (block % 16 == 5)
    events.addMidi(anyOffset(random), status(0xC0), static_cast<uint8_t>(anyData(random)));
  if (block % 32 == 31) events.addMidi(kBlock - 1, status(0xB0), 123, 0);
}

// One process call (adding or replacing) on the plug-in's own buffers under
// the guard: what it did that the render must not, empty when nothing.
std::string guardedRender(LoadedPlugin& plugin, int32_t frames, bool accumulate) {
  float** outputs = plugin.outputPointers();
  float** inputs = plugin.inputPointers();
  RealtimeGuard guard;
  if (accumulate)
    plugin.process(inputs, outputs, frames);
  else
    plugin.processReplacing(inputs, outputs, frames);
  guard.disarm();
  return guard.violated() ? guard.report() : std::string();
}

TEST_P(RealtimeSafety, NoHeapOrLockInTheAudioCalls) {
  if (!RealtimeGuard::available())
    GTEST_SKIP()
        << "the allocation hooks are left out of sanitizer builds (the sanitizer owns malloc)";
  const int channel = firstListenedChannel();
  auto plugin = start(44100.0, kBlock);
  ASSERT_TRUE(plugin);
  MidiEventList events(64);

  // The first block at the announced size may still set things up.
  busyBlock(events, random_, channel, 0);
  plugin->processEvents(events);
  plugin->renderReplacing(kBlock);

  float** outputs = plugin->outputPointers();
  // Then blocks of the announced size and smaller, through both process calls.
  const int32_t sizes[] = {kBlock, kBlock, 100, 1, kBlock, 37, kBlock, kBlock};
  for (int block = 1; block < 200; ++block) {
    busyBlock(events, random_, channel, block);
    const int32_t frames = sizes[block % 8];
    const bool accumulate = block % 5 == 0;
    plugin->fillOutputs(0.0f);
    const std::string at =
        " in block " + std::to_string(block) + " (" + std::to_string(frames) + " frames)";
    {
      RealtimeGuard guard;
      plugin->processEvents(events);
      guard.disarm();
      ASSERT_FALSE(guard.violated()) << where("processEvents" + at + ": " + guard.report());
    }
    {
      // Host automation played back on the audio thread.
      const int32_t index = block % plugin->numParams();
      const float value = static_cast<float>(block % 11) / 10.0f;
      RealtimeGuard guard;
      plugin->setParameter(index, value);
      guard.disarm();
      ASSERT_FALSE(guard.violated())
          << where("setParameter(" + std::to_string(index) + ", " + std::to_string(value) + ")" +
                   at + ": " + guard.report());
    }
    const std::string violation = guardedRender(*plugin, frames, accumulate);
    ASSERT_TRUE(violation.empty())
        << where((accumulate ? "process" : "processReplacing") + at + ": " + violation);
    SignalStats stats;
    stats.scan(outputs, plugin->numOutputs(), frames);
    ASSERT_TRUE(stats.sane()) << where(stats.describe() + at);
  }
}

// A host that renders a block longer than it announced (or than it
// announced last): the plug-in takes it without allocating, in both process
// calls, and the sound goes on.
TEST_P(RealtimeSafety, BlocksLongerThanAnnouncedAllocateNothing) {
  if (!RealtimeGuard::available())
    GTEST_SKIP()
        << "the allocation hooks are left out of sanitizer builds (the sanitizer owns malloc)";
  const int channel = firstListenedChannel();
  auto plugin = start(44100.0, 256);
  ASSERT_TRUE(plugin);
  plugin->prepareBuffers(20000);
  MidiEventList events(4);
  noteOn(events, 0, channel, 60);
  plugin->processEvents(events);
  plugin->renderReplacing(256);
  float** outputs = plugin->outputPointers();
  for (const int32_t frames : {257, 1024, 4096, 20000, 3000}) {
    for (const bool accumulate : {false, true}) {
      plugin->fillOutputs(0.0f);
      const std::string violation = guardedRender(*plugin, frames, accumulate);
      const std::string at = std::string(accumulate ? "process" : "processReplacing") + " of " +
                             std::to_string(frames) + " frames after announcing 256";
      ASSERT_TRUE(violation.empty()) << where(at + ": " + violation);
      SignalStats stats;
      stats.scan(outputs, plugin->numOutputs(), frames);
      EXPECT_TRUE(stats.sane()) << where(at + ": " + stats.describe());
      EXPECT_GT(stats.peak(), SignalStats::kAudible) << where(at + ": silent");
    }
  }
}

}  // namespace
}  // namespace qnl::conformance

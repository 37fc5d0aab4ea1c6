// A user-interface thread and host automation change parameters and
// programs while the audio thread takes MIDI and renders; meanwhile the
// second thread also opens, plays and closes other instances, as a host
// does that renders several instances on several threads. Run under
// ThreadSanitizer, a data race fails the test.

#include <atomic>
#include <chrono>
#include <thread>

#include "PluginConformance.h"

namespace qnl::conformance {
namespace {

QNL_CONFORMANCE_SUITE(ThreadSafety);

constexpr int32_t kBlock = 256;

TEST_P(ThreadSafety, ParametersAndProgramsChangeWhileTheAudioThreadRenders) {
  const int channel = firstListenedChannel();
  auto plugin = start(44100.0, kBlock);
  ASSERT_TRUE(plugin);
  const int32_t params = plugin->numParams();
  const int32_t programs = plugin->numPrograms();
  host_.clearAutomation();

  std::atomic<bool> started{false};
  std::atomic<bool> stop{false};
  std::atomic<long> changes{0};
  std::atomic<int> others{0};
  std::thread ui([&] {
    std::mt19937 random(kSeed + 1);
    std::uniform_int_distribution<int32_t> anyIndex(0, params - 1);
    std::uniform_int_distribution<int32_t> anyProgram(0, programs - 1);
    std::uniform_real_distribution<float> anyValue(0.0f, 1.0f);
    started = true;
    for (long k = 0; !stop.load(); ++k) {
      const int32_t index = anyIndex(random);
      plugin->setParameter(index, k % 7 == 0 ? 1.0f : k % 7 == 1 ? 0.0f : anyValue(random));
      (void)plugin->getParameter(index);
      if (k % 8 == 0) (void)plugin->parameterDisplay(index);
      if (k % 32 == 0) plugin->setProgram(anyProgram(random));
      if (k % 300 == 2) {
        std::string error;
        auto other = host_.load(pluginFile().path, error);
        if (other) {
          other->start(48000.0, 128);
          MidiEventList notes(2);
          noteOn(notes, 0, channel, 64);
          other->processEvents(notes);
          for (int b = 0; b < 4; ++b) other->renderReplacing(128);
          ++others;
        }
      }
      ++changes;
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  });
  while (!started.load()) std::this_thread::yield();

  // The audio thread: notes, controllers, bend, pressure and program changes.
  MidiEventList events(32);
  std::uniform_int_distribution<int> anyData(0, 127);
  std::uniform_int_distribution<int32_t> anyOffset(0, kBlock - 1);
  const auto status = [&](int s) { return static_cast<uint8_t>(s | channel); };
  SignalStats stats;
  int note = 60;
  // At least 400 blocks, and on until the second thread has played two
  // other instances.
  for (int block = 0; block < 400 || (others.load() < 2 && block < 40000); ++block) {
    events.clear();
    if (block % 4 == 0) {
      events.addMidi(anyOffset(random_), status(0x80), static_cast<uint8_t>(note), 0);
      note = 40 + anyData(random_) % 40;
      events.addMidi(anyOffset(random_), status(0x90), static_cast<uint8_t>(note), 100);
    }
    events.addMidi(anyOffset(random_), status(0xB0), static_cast<uint8_t>(anyData(random_)),
                   static_cast<uint8_t>(anyData(random_)));
    events.addMidi(anyOffset(random_), status(0xE0), static_cast<uint8_t>(anyData(random_)),
                   static_cast<uint8_t>(anyData(random_)));
    events.addMidi(anyOffset(random_), status(0xD0), static_cast<uint8_t>(anyData(random_)));
    if (block % 50 == 25) events.addMidi(0, status(0xC0), static_cast<uint8_t>(anyData(random_)));
    plugin->processEvents(events);
    stats.merge(renderBlock(*plugin, kBlock));
  }
  stop = true;
  ui.join();
  EXPECT_GT(changes.load(), 0);
  EXPECT_GT(others.load(), 0) << where("no other instance could be opened on the second thread");
  EXPECT_TRUE(stats.sane()) << where(stats.describe());
}

// A host that announces larger and larger block sizes from its
// user-interface thread while its audio thread renders short blocks, without
// suspending the plug-in first. Under AddressSanitizer a buffer freed under
// the render fails the test; under ThreadSanitizer a race does.
TEST_P(ThreadSafety, BlockSizeAnnouncedWhileTheAudioThreadRenders) {
  const int channel = firstListenedChannel();
  constexpr int32_t kBlock = 64;
  auto plugin = start(44100.0, kBlock);
  ASSERT_TRUE(plugin);
  MidiEventList events(8);
  for (const int note : {48, 60, 67}) noteOn(events, 0, channel, note);
  plugin->processEvents(events);

  std::atomic<bool> started{false};
  std::atomic<bool> stop{false};
  std::atomic<int> announced{0};
  std::thread ui([&] {
    started = true;
    for (int round = 0; !stop.load(); ++round) {
      for (int32_t size = 128; size <= 8192 && !stop.load(); size *= 2) {
        plugin->dispatch(effSetBlockSize, 0, size + round % 7);
        ++announced;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    }
  });
  while (!started.load()) std::this_thread::yield();
  SignalStats stats;
  for (int block = 0; block < 2000 || (announced.load() < 40 && block < 200000); ++block)
    stats.merge(renderBlock(*plugin, kBlock));
  stop = true;
  ui.join();
  EXPECT_GE(announced.load(), 40);
  EXPECT_TRUE(stats.sane()) << where(stats.describe());
  EXPECT_GT(stats.peak(), SignalStats::kAudible) << where("silent while the size changed");
}

}  // namespace
}  // namespace qnl::conformance

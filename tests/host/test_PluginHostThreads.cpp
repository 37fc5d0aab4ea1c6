#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PluginHost.h"
#include "TestSupport.h"

namespace qnl::host {
namespace {

// The audio thread renders blocks whose controller events make the plug-in
// send automation notices, while a second thread sends notices of its own
// and a third reads the log. Every notice arrives once, each thread's in its
// own order, and the log is clean under ThreadSanitizer.
TEST(PluginHostThreads, AutomationFromSeveralThreadsIsRecordedWhileTheLogIsRead) {
  constexpr int kBlocks = 300;
  constexpr int kUiNotices = 2000;
  PluginHost host;
  auto plugin = test::loadImpulse(host);
  ASSERT_TRUE(plugin);
  plugin->start(44100, 64);
  host.clearAutomation();
  AEffect* effect = plugin->effect();

  std::atomic<bool> done{false};
  std::thread audio([&] {
    MidiEventList events(4);
    for (int b = 0; b < kBlocks; ++b) {
      events.clear();
      events.addMidi(0, 0xB0, 1, static_cast<uint8_t>(b % 128));  // notice index 1
      events.addMidi(10, 0x90, 60, 100);
      plugin->processEvents(events);
      plugin->renderReplacing(64);
    }
  });
  std::thread ui([&] {
    for (int i = 0; i < kUiNotices; ++i)
      PluginHost::callback(effect, audioMasterAutomate, 1000, 0, nullptr, static_cast<float>(i));
  });
  std::thread reader([&] {
    while (!done.load()) {
      const auto log = host.automation();
      ASSERT_LE(log.size(), static_cast<std::size_t>(kBlocks + kUiNotices));
    }
  });
  audio.join();
  ui.join();
  done = true;
  reader.join();

  const auto log = host.automation();
  ASSERT_EQ(log.size(), static_cast<std::size_t>(kBlocks + kUiNotices));
  int nextBlock = 0;
  int nextUi = 0;
  for (const auto& n : log) {
    if (n.index == 1) {
      EXPECT_FLOAT_EQ(n.value, static_cast<float>(nextBlock % 128) / 127.0f);
      ++nextBlock;
    } else {
      ASSERT_EQ(n.index, 1000);
      EXPECT_EQ(n.value, static_cast<float>(nextUi));
      ++nextUi;
    }
  }
  EXPECT_EQ(nextBlock, kBlocks);
  EXPECT_EQ(nextUi, kUiNotices);
}

}  // namespace
}  // namespace qnl::host

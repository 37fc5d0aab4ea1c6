// Parameter and program changes from a user-interface thread while the audio
// thread sends MIDI and renders; and a host that changes parameters for a
// long time without rendering.

#include "KestrinVstTestSupport.h"

#include <atomic>
#include <thread>

using namespace kestrin_test;

TEST(KestrinVstConcurrency, ChangesFromAnotherThreadWhileRendering) {
  HostConfig config;
  config.automationCapacity = 1 << 20;
  PluginHost host(config);
  std::string error;
  auto plugin = host.load(kModule, error);
  ASSERT_TRUE(plugin) << error;
  plugin->start(44100.0, kBlock);

  constexpr int kBlocks = 400;
  std::atomic<bool> rendering{true};
  bool finite = true;

  std::thread audio([&] {
    MidiEventList events(16);
    for (int b = 0; b < kBlocks; ++b) {
      events.clear();
      const auto note = static_cast<uint8_t>(40 + b % 40);
      events.addMidi(b % kBlock, 0x90, note, 100);
      events.addMidi((b * 7) % kBlock, 0xB0, static_cast<uint8_t>(20 + b % 6),
                     static_cast<uint8_t>(b % 128));
      if (b % 5 == 0) events.addMidi(3, 0xB0, 71, static_cast<uint8_t>(1 + b % 30));
      if (b % 17 == 0) events.addMidi(5, 0xC0, static_cast<uint8_t>(b % 128));
      if (b % 3 == 0) events.addMidi(9, 0x80, static_cast<uint8_t>(note - 1), 0);
      events.addMidi(11, 0xD0, static_cast<uint8_t>(b % 128));
      plugin->processEvents(events);
      plugin->renderReplacing(kBlock);
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
          if (!std::isfinite(plugin->output(c)[i])) finite = false;
    }
    rendering = false;
  });

  std::thread ui([&] {
    int i = 0;
    char text[64];
    while (rendering.load()) {
      const int index = i % 18;
      plugin->setParameter(index, static_cast<float>((i * 37) % 101) / 100.0f);
      plugin->getParameter(index);
      plugin->parameterDisplay(index);
      if (i % 50 == 0) plugin->setProgram((i / 50) % 128);
      if (i % 7 == 0) plugin->setParameter(500, static_cast<float>(48 + i % 37) / 128.0f);
      if (i % 7 == 3) plugin->setParameter(501, static_cast<float>(48 + i % 37) / 128.0f);
      if (i % 101 == 0) {
        std::snprintf(text, sizeof text, "P%d", i);
        plugin->setProgramName(text);
        plugin->programName();
      }
      ++i;
    }
  });
  audio.join();
  ui.join();
  EXPECT_TRUE(finite);

  // Afterwards the live values are those of the current program.
  plugin->setProgram(9);
  plugin->renderReplacing(kBlock);
  std::vector<float> live;
  for (int i = 0; i < 18; ++i) live.push_back(plugin->getParameter(i));
  plugin->setProgram(10);
  plugin->setProgram(9);
  for (int i = 0; i < 18; ++i)
    EXPECT_EQ(plugin->getParameter(i), live[static_cast<std::size_t>(i)]) << i;
}

// A host that sets parameters many times without calling process: the
// latest value reaches the engine at the next process call.
TEST(KestrinVstConcurrency, LatestValueWinsWithoutRendering) {
  Instance reference;
  ASSERT_TRUE(reference.ok());
  reference->setParameter(17, 5.5f / 29.0f);
  reference.noteOn(60);
  const Stereo expected = reference.render(4 * kBlock);

  Instance k;
  ASSERT_TRUE(k.ok());
  std::thread setter([&] {
    for (int i = 0; i < 200000; ++i) k->setParameter(17, static_cast<float>(i % 30 + 0.5f) / 29.0f);
    k->setParameter(17, 5.5f / 29.0f);
  });
  setter.join();
  EXPECT_EQ(k->parameterDisplay(17), "Tuba");
  k.noteOn(60);
  EXPECT_EQ(k.render(4 * kBlock).left, expected.left);
}

// More key presses than the hand-over holds, without a process call in
// between: nothing is left sounding once the keys are released.
TEST(KestrinVstConcurrency, KeyFloodLeavesNoHangingNote) {
  Instance k;
  ASSERT_TRUE(k.ok());
  for (int round = 0; round < 20; ++round)
    for (int note = 30; note < 100; ++note) k->setParameter(500, static_cast<float>(note) / 128.0f);
  for (int note = 30; note < 100; ++note) k->setParameter(501, static_cast<float>(note) / 128.0f);
  const Stereo out = k.render(400 * kBlock);
  EXPECT_TRUE(allFinite(out.left));
  EXPECT_EQ(peak(out.left, out.left.size() - kBlock), 0.0f);
}

// Program changes from the host and from MIDI at the same time never move
// one program's values into another program.
TEST(KestrinVstConcurrency, SimultaneousProgramChangesKeepEveryProgram) {
  Instance k;
  ASSERT_TRUE(k.ok());
  constexpr int kPrograms = 8;
  auto valueOf = [](int program, int index) {
    return static_cast<float>(program * 18 + index) / 1000.0f;
  };
  for (int p = 0; p < kPrograms; ++p) {
    k->setProgram(p);
    for (int i = 0; i < 18; ++i) k->setParameter(i, valueOf(p, i));
  }
  std::atomic<bool> running{true};
  std::thread audio([&] {
    MidiEventList events(4);
    for (int b = 0; b < 2000; ++b) {
      events.clear();
      events.addMidi(0, 0xC0, static_cast<uint8_t>(1 + 2 * (b % (kPrograms / 2))));
      k->processEvents(events);
      k->renderReplacing(16);
    }
    running = false;
  });
  int n = 0;
  while (running.load()) k->setProgram(2 * (n++ % (kPrograms / 2)));
  audio.join();
  for (int p = 0; p < kPrograms; ++p) {
    k->setProgram(p);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(k->getParameter(i), valueOf(p, i)) << p << " " << i;
  }
}

// The user-interface thread plays the on-screen keys and changes parameters
// and programs while the audio thread sends MIDI and renders. Run under
// ThreadSanitizer, a data race fails the test; everywhere, the keys must
// sound and every key released must end.

#include <atomic>
#include <chrono>
#include <thread>

#include "PelloryTestSupport.h"

using namespace pellory_test;

namespace {

TEST(PelloryConcurrency, KeysParametersAndProgramsFromAnotherThreadWhileRendering) {
  Instance p;
  ASSERT_TRUE(p.ok());
  std::atomic<bool> stop{false};
  std::atomic<long> changes{0};
  std::thread ui([&] {
    for (long k = 0; !stop.load(); ++k) {
      const auto key = static_cast<int32_t>(500 + (k * 7) % 68);
      p->setParameter(key, 1.0f);
      p->setParameter(static_cast<int32_t>(k % 21), static_cast<float>(k % 10) / 9.0f);
      (void)p->parameterDisplay(static_cast<int32_t>(k % 21));
      if (k % 50 == 0) p->setProgram(static_cast<int32_t>(k % 4));
      p->setParameter(key, 0.0f);
      ++changes;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  MidiEventList events(8);
  float loudest = 0.0f;
  for (int block = 0; block < 600 || changes.load() < 200; ++block) {
    events.clear();
    events.addMidi(block % kBlock, 0x90, static_cast<uint8_t>(40 + block % 40), 90);
    events.addMidi((block * 3) % kBlock, 0x80, static_cast<uint8_t>(40 + (block + 20) % 40), 0);
    if (block % 37 == 0) events.addMidi(0, 0xC0, static_cast<uint8_t>(block % 5));
    if (block % 11 == 0) events.addMidi(0, 0xB0, 16, static_cast<uint8_t>(block % 128));
    p->processEvents(events);
    p->renderReplacing(kBlock);
    for (int i = 0; i < kBlock; ++i) {
      ASSERT_TRUE(std::isfinite(p->output(0)[i])) << block;
      loudest = std::max(loudest, std::fabs(p->output(0)[i]));
    }
    if (block > 20000) break;
  }
  stop = true;
  ui.join();
  EXPECT_GT(loudest, 0.01f);
  // Every key was released and every MIDI note gets its note-off now: with
  // the reverb's tail cleared, the instrument falls silent.
  p->setParameter(15, 0.0f);
  MidiEventList offs(256);
  for (int n = 0; n < 128; ++n) offs.addMidi(0, 0x80, static_cast<uint8_t>(n), 0);
  offs.addMidi(0, 0xB0, 64, 0);
  p->processEvents(offs);
  p.render(44100 * 2);
  const Stereo tail = p.render(4096);
  EXPECT_LT(peak(tail.left), 1e-3f);
}

}  // namespace

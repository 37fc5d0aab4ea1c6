// The user-interface thread plays the on-screen keys, arms key-limit
// learning and changes parameters and programs while the audio thread takes
// MIDI and renders. Run under ThreadSanitizer, a data race fails the test.

#include <atomic>
#include <random>
#include <thread>

#include "DravikTestSupport.h"

using namespace dravik_test;

namespace {

TEST(DravikConcurrency, KeysLearnAndParametersWhileTheAudioThreadRenders) {
  Instance d;
  ASSERT_TRUE(d.ok());
  d->prepareBuffers(kBlock);
  std::atomic<bool> stop{false};
  std::thread ui([&] {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anyParam(0, 69);
    std::uniform_int_distribution<int> anyKey(0, 43);
    std::uniform_real_distribution<float> anyValue(0.0f, 1.0f);
    for (long k = 0; !stop.load(); ++k) {
      const int key = 500 + anyKey(random);
      d->setParameter(key, 1.0f);
      d->setParameter(anyParam(random), anyValue(random));
      if (k % 5 == 0) d->setParameter(71, (46 + k % 6) / 70.0f);
      d->setParameter(key, 0.0f);
      if (k % 50 == 0) d->setProgram(static_cast<int32_t>(k % 61));
      (void)d->getParameter(anyParam(random));
      (void)d->parameterDisplay(23);
      std::this_thread::yield();
    }
  });
  MidiEventList events(8);
  bool finite = true;
  for (int block = 0; block < 600; ++block) {
    events.clear();
    events.addMidi(block % kBlock, 0x90, static_cast<uint8_t>(48 + block % 30), 100);
    events.addMidi((block * 7) % kBlock, 0x80, static_cast<uint8_t>(48 + (block + 15) % 30), 0);
    events.addMidi(0, 0xB0, static_cast<uint8_t>(12 + block % 40),
                   static_cast<uint8_t>(block % 128));
    d->processEvents(events);
    d->renderReplacing(kBlock);
    for (int i = 0; i < kBlock; ++i) finite = finite && std::isfinite(d->output(0)[i]);
  }
  stop = true;
  ui.join();
  EXPECT_TRUE(finite);
}

}  // namespace

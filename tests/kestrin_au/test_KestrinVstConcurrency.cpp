// A user-interface thread moves parameters and plays the on-screen keys, a
// MIDI thread sends notes and controllers, while the render thread renders
// and a view idles: nothing is lost or torn, the output stays finite.

#include <atomic>
#include <thread>

#include "KestrinAUTestSupport.h"

namespace kestrin_au_test {
namespace {

TEST(KestrinAUConcurrency, ParametersKeysMidiAndRenderOnTheirOwnThreads) {
  Kestrin k = startedKestrin(48000.0, 256);
  const auto views = k->viewDescriptions();
  std::string error;
  auto view = AuView::open(k.bundle->find(views[0]), k->unit(), error);
  ASSERT_TRUE(view) << error;

  std::atomic<bool> stop{false};
  std::thread ui([&] {
    for (int i = 0; !stop.load(); ++i) {
      k->setParameter(static_cast<AudioUnitParameterID>(18 + i % 15), 1.0f);
      k->setParameter(0, static_cast<float>(i % 100) / 100.0f);
      k->setParameter(static_cast<AudioUnitParameterID>(6 + i % 9), static_cast<float>(i & 1));
      k->setParameter(static_cast<AudioUnitParameterID>(34 + i % 37), static_cast<float>(i & 1));
      view->idle();
    }
  });
  std::thread midi([&] {
    for (int i = 0; !stop.load(); ++i) {
      k->midi(0x90, static_cast<uint8_t>(40 + i % 40), 100, static_cast<UInt32>(i % 256));
      k->midi(0xB0, static_cast<uint8_t>(i % 2 ? 71 : 20), static_cast<uint8_t>(1 + i % 30));
      k->midi(0xE0, static_cast<uint8_t>(i % 128), static_cast<uint8_t>(i % 128));
      k->midi(0x80, static_cast<uint8_t>(40 + i % 40), 0);
    }
  });
  std::vector<float> out;
  for (int block = 0; block < 1500; ++block) {
    ASSERT_EQ(k->render(256, 2), noErr);
    for (UInt32 i = 0; i < 256; ++i) ASSERT_TRUE(std::isfinite(k->output(0)[i]));
  }
  stop = true;
  ui.join();
  midi.join();

  // Quiet again: the last note-offs and the radio group settle.
  k->midi(0xB0, 123, 0);
  renderLeft(*k.au, 48000, 2, 256);
  int on = 0;
  for (AudioUnitParameterID id = 18; id <= 32; ++id) on += *k->parameter(id) != 0.0f;
  EXPECT_GE(on, 1);
}

}  // namespace
}  // namespace kestrin_au_test

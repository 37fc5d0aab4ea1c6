// The render path allocates and locks nothing: MIDI delivered on the audio
// thread (with the notifications of the controller map), the on-screen keys
// and the renders of one and two buffers, watched by the allocation and
// lock hooks of the conformance suite.

#include "KestrinAUTestSupport.h"
#include "RealtimeGuard.h"

namespace kestrin_au_test {
namespace {

using qnl::conformance::RealtimeGuard;

TEST(KestrinAURealtime, MidiKeysAndRenderTakeNoLockAndNoMemory) {
  if (!RealtimeGuard::available()) GTEST_SKIP() << "the sanitizer owns the allocator";
  Kestrin k = startedKestrin(48000.0, 256);
  // Warm up: the first note, controller and key of the process.
  k->midi(0x90, 60, 100);
  k->midi(0xB0, 71, 3);
  k->setParameter(40, 1.0f);
  k->setParameter(40, 0.0f);
  ASSERT_EQ(k->render(256, 2), noErr);
  AUListenerDispatch();

  RealtimeGuard guard;
  for (int block = 0; block < 200; ++block) {
    k->midi(0x90, static_cast<uint8_t>(48 + block % 24), 100, static_cast<UInt32>(block % 256));
    k->midi(0xB0, static_cast<uint8_t>(block % 2 ? 71 : 21), static_cast<uint8_t>(1 + block % 30));
    k->midi(0xE0, 0, static_cast<uint8_t>(block % 128));
    k->midi(0xD0, static_cast<uint8_t>(block % 128), 0);
    k->setParameter(static_cast<AudioUnitParameterID>(18 + block % 15), 1.0f);
    k->setParameter(static_cast<AudioUnitParameterID>(34 + block % 37), 1.0f);
    k->setParameter(static_cast<AudioUnitParameterID>(34 + block % 37), 0.0f);
    k->midi(0x80, static_cast<uint8_t>(48 + block % 24), 0, 100);
    if (block % 50 == 0) k->midi(0xB0, 120, 0);
    ASSERT_EQ(k->render(256, block % 3 == 0 ? 1 : 2), noErr);
  }
  guard.disarm();
  EXPECT_FALSE(guard.violated()) << guard.report();
}

}  // namespace
}  // namespace kestrin_au_test

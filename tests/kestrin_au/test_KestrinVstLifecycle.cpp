// Uninitialising and initialising the instrument again: what it held before
// must not carry over into the new session.

#include "LocalKestrin.h"
#include "SignalMeasures.h"

namespace kestrin_au_test {
namespace {

// Renders `frames` frames in slices of 512 and returns buffer 0.
std::vector<float> renderLeft(LocalKestrin& k, std::size_t frames) {
  std::vector<float> out;
  while (out.size() < frames) {
    const auto n = static_cast<UInt32>(std::min<std::size_t>(512, frames - out.size()));
    EXPECT_EQ(k.render(n), noErr);
    out.insert(out.end(), k.buffers[0].begin(), k.buffers[0].begin() + n);
  }
  return out;
}

TEST(KestrinAULifecycle, NothingSoundsOnAfterAReinitialise) {
  const struct {
    const char* what;
    bool rendered;  // the note reached the engine before the uninitialise
    bool pedal;     // the sustain pedal was down
  } cases[] = {
      {"a sounding note", true, false},
      {"a note still queued", false, false},
      {"a note held by the pedal", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LocalKestrin k;
    if (c.pedal) {
      ASSERT_EQ(k.midi(0xB0, 64, 127), noErr);
    }
    ASSERT_EQ(k.midi(0x90, 60, 100), noErr);
    if (c.rendered) {
      EXPECT_GT(qnl::test::rms(renderLeft(k, 4096)), 0.001);
    }
    k.synth.DoCleanup();
    ASSERT_EQ(k.synth.DoInitialize(), noErr);
    ASSERT_EQ(k.midi(0x90, 62, 100), noErr);
    ASSERT_EQ(k.midi(0x80, 62, 0), noErr);
    renderLeft(k, 2 * 44100);
    EXPECT_TRUE(k.probe().stack().empty());
    EXPECT_EQ(qnl::test::rms(renderLeft(k, 4096)), 0.0);
  }
}

}  // namespace
}  // namespace kestrin_au_test

// Rendering slices through the test host: one and two buffers, the
// silences, long renders, and the oscillator's log in the current folder.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "KestrinAUTestSupport.h"

namespace kestrin_au_test {
namespace {

TEST(KestrinAURender, SilentUntilANoteThenTheVoiceInBothBuffers) {
  Kestrin k = startedKestrin();
  auto before = renderLeft(*k.au, 2048);
  EXPECT_EQ(rms(before), 0.0);
  ASSERT_EQ(k->midi(0x90, 60, 100, 100), noErr);
  ASSERT_EQ(k->render(kSlice, 2), noErr);
  for (UInt32 i = 0; i < 100; ++i) ASSERT_EQ(k->output(0)[i], 0.0f) << i;  // starts at its offset
  auto during = renderLeft(*k.au, 8192);
  EXPECT_GT(rms(during), 0.01);
  ASSERT_EQ(k->render(kSlice, 2), noErr);
  for (UInt32 i = 0; i < kSlice; ++i) ASSERT_EQ(k->output(0)[i], k->output(1)[i]);
  k->midi(0x80, 60, 0);
  // The result is unused: these frames only give the release time to run out before silence is
  // measured.
  renderLeft(*k.au, 44100);
  EXPECT_EQ(rms(renderLeft(*k.au, 4096)), 0.0);  // the release has ended
}

// Both instances get the same voice, note and slice length, so the buffer count is the only
// difference. The comparison is exact: the sound must not depend on how many buffers are filled.
TEST(KestrinAURender, OneBufferGetsTheSameVoiceAsTheFirstOfTwo) {
  Kestrin one = startedKestrin();
  Kestrin two = startedKestrin();
  for (Kestrin* k : {&one, &two}) {
    (*k)->setParameter(24, 1.0f);  // a voice with a long sound
    (*k)->midi(0x90, 57, 100, 3);
  }
  const auto a = renderLeft(*one.au, 20000, 1, 300);
  const auto b = renderLeft(*two.au, 20000, 2, 300);
  ASSERT_GT(rms(a), 0.01);
  EXPECT_EQ(a, b);
  // Nothing is written past the frames asked for.
  ASSERT_EQ(one->render(100, 1), noErr);
  EXPECT_EQ(one->output(0)[100], -12345.0f);
}

// A refused call must leave the unit usable, hence the ordinary render at the end. Three buffers
// are refused, none at all is accepted, and kSlice + 1 is one frame over the limit.
TEST(KestrinAURender, BufferListsTheNoteCannotTake) {
  Kestrin k = startedKestrin();
  k->midi(0x90, 60, 100);
  EXPECT_EQ(k->render(64, 3), -1);
  EXPECT_EQ(k->render(64, 0), noErr);
  EXPECT_EQ(k->render(kSlice + 1, 2), kAudioUnitErr_TooManyFramesToProcess);
  EXPECT_EQ(k->render(64, 2), noErr);
}

TEST(KestrinAURender, StaysFiniteAtEveryRateWithTheEffectsOn) {
  for (double rate : {8000.0, 44100.0, 96000.0, 192000.0}) {
    SCOPED_TRACE(rate);
    Kestrin k = startedKestrin(rate, 1024);
    for (AudioUnitParameterID id = 6; id <= 13; ++id) k->setParameter(id, 1.0f);
    k->setParameter(5, 10.0f);
    // 31 is 13 places after 18, and the second bank adds 15: 13 + 15 = 28.
    k->setParameter(31, 1.0f);
    k->setParameter(33, 1.0f);  // voice 28
    k->midi(0x90, 30, 127);
    k->midi(0xD0, 127, 0);
    k->midi(0xE0, 127, 127);
    const auto x = renderLeft(*k.au, static_cast<std::size_t>(rate) * 2, 2, 1024);
    EXPECT_TRUE(allFinite(x));
    EXPECT_GT(rms(x), 0.001);
    for (float v : x) ASSERT_LE(std::fabs(v), 1.0f);
  }
}

// The log goes to the current folder, so the switch has to come before the unit is opened. The
// inner block lets go of the unit before the log is read, and the old folder is restored before
// the temporary one is deleted.
TEST(KestrinAURender, TheOscillatorWritesItsLogIntoTheCurrentFolder) {
  namespace fs = std::filesystem;
  const fs::path previous = fs::current_path();
  std::string dir = (fs::temp_directory_path() / "qnl-kestrin-au-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  fs::current_path(dir);
  {
    Kestrin k = openKestrin();
    ASSERT_TRUE(k.au);
  }
  std::ifstream log(fs::path(dir) / "VCO.log");
  std::string first;
  std::getline(log, first);
  EXPECT_EQ(first, "VCO.log DebugLog:");
  fs::current_path(previous);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kestrin_au_test

// The 37 on-screen keys (parameters 34 to 70) and the engine's note stack.

#include "LocalKestrin.h"

namespace kestrin_au_test {
namespace {

TEST(KestrinAUKeys, OneKeyAtATimeWithTheLatch) {
  LocalKestrin k;
  ASSERT_EQ(k.set(40, 1.0f), noErr);
  EXPECT_EQ(k.synth.keyLatch(), 0);
  ASSERT_EQ(k.render(64), noErr);
  EXPECT_EQ(k.probe().stack(), std::vector<int>{54});
  k.set(41, 1.0f);  // a second key while one is held plays nothing
  k.render(64);
  EXPECT_EQ(k.probe().stack(), std::vector<int>{54});
  EXPECT_EQ(k.get(41), 1.0f);  // but its value is stored
  k.set(40, 0.0f);
  EXPECT_EQ(k.synth.keyLatch(), 1);
  k.render(64);
  EXPECT_TRUE(k.probe().stack().empty());
  k.set(41, 1.0f);
  k.render(64);
  EXPECT_EQ(k.probe().stack(), std::vector<int>{55});
}

TEST(KestrinAUKeys, KeysOfTheWholeRangePlayTheirNotes) {
  LocalKestrin k;
  for (AudioUnitParameterID id : {34u, 52u, 70u}) {
    k.set(id, 1.0f);
    k.render(32);
    EXPECT_EQ(k.probe().stack(), std::vector<int>{static_cast<int>(id) + 14});
    k.set(id, 0.0f);
    k.render(32);
  }
}

TEST(KestrinAUKeys, NoNoteWithoutTheNotePool) {
  LocalKestrin k(false);
  EXPECT_EQ(k.set(40, 1.0f), noErr);
  EXPECT_EQ(k.synth.keyLatch(), 1);  // nothing was played
  ASSERT_EQ(k.synth.DoInitialize(), noErr);
  k.render(64);
  EXPECT_TRUE(k.probe().stack().empty());
  EXPECT_FALSE(k.synth.note().IsActive());

  k.synth.DoCleanup();
  EXPECT_EQ(k.set(42, 1.0f), noErr);
  EXPECT_EQ(k.synth.keyLatch(), 1);
  ASSERT_EQ(k.synth.DoInitialize(), noErr);
  k.render(64);
  EXPECT_FALSE(k.synth.note().IsActive());
  // Once initialised, the keys play.
  k.set(42, 0.0f);
  k.set(43, 1.0f);
  k.render(64);
  EXPECT_EQ(k.probe().stack(), std::vector<int>{57});
}

TEST(KestrinAUKeys, TheLatchIsFreeAgainAfterAReinitialise) {
  // A key pressed, then the unit uninitialised, with the key let go while
  // the unit was uninitialised or not at all.
  for (const bool letGo : {true, false}) {
    SCOPED_TRACE(letGo ? "let go while uninitialised" : "never let go");
    LocalKestrin k;
    k.set(40, 1.0f);
    k.render(64);
    k.synth.DoCleanup();
    if (letGo) {
      EXPECT_EQ(k.set(40, 0.0f), noErr);
    }
    EXPECT_EQ(k.synth.keyLatch(), 1);
    ASSERT_EQ(k.synth.DoInitialize(), noErr);
    k.set(45, 1.0f);
    k.render(64);
    EXPECT_EQ(k.probe().stack(), std::vector<int>{59});
  }
}

}  // namespace
}  // namespace kestrin_au_test

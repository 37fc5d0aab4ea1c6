// The voice radio group and the bank selector, with their notifications.

#include "KestrinAUTestSupport.h"

namespace kestrin_au_test {
namespace {

// Both ends are included. The default skip of 0 leaves nothing out as long as the range starts
// above id 0.
std::vector<AudioUnitParameterID> range(AudioUnitParameterID from, AudioUnitParameterID to,
                                        AudioUnitParameterID skip = 0) {
  std::vector<AudioUnitParameterID> v;
  for (AudioUnitParameterID id = from; id <= to; ++id)
    if (id != skip) v.push_back(id);
  return v;
}

// Selectors already at 0 are reported too, but not 22 itself, which the caller set.
TEST(KestrinAUSelectors, SwitchingOneOnSwitchesTheOthersOff) {
  Kestrin k = openKestrin();
  Notifications n(k->unit());
  ASSERT_EQ(k->setParameter(22, 1.0f), noErr);
  EXPECT_EQ(n.take(), range(18, 32, 22));  // 14, in id order
  for (AudioUnitParameterID id = 18; id <= 32; ++id)
    EXPECT_EQ(*k->parameter(id), id == 22 ? 1.0f : 0.0f) << id;
}

// The write returns noErr yet changes nothing; the notification puts right a host that now shows
// 0. 22 is selected before the listener exists, so the fourteen notifications of that step do not
// mix in.
TEST(KestrinAUSelectors, TheSelectedVoiceCannotBeSwitchedOff) {
  Kestrin k = openKestrin();
  k->setParameter(22, 1.0f);
  Notifications n(k->unit());
  ASSERT_EQ(k->setParameter(22, 0.0f), noErr);
  EXPECT_EQ(*k->parameter(22), 1.0f);
  EXPECT_EQ(n.take(), std::vector<AudioUnitParameterID>{22});
  // Another selector switched off stays off; the selected one is told again.
  ASSERT_EQ(k->setParameter(25, 0.0f), noErr);
  EXPECT_EQ(*k->parameter(25), 0.0f);
  EXPECT_EQ(*k->parameter(22), 1.0f);
  EXPECT_EQ(n.take(), std::vector<AudioUnitParameterID>{22});
}

// Unlike the radio group, this value brings no notification back when it is set as a parameter.
TEST(KestrinAUSelectors, TheBankSelectorIsAPlainValue) {
  Kestrin k = openKestrin();
  Notifications n(k->unit());
  ASSERT_EQ(k->setParameter(33, 1.0f), noErr);
  EXPECT_EQ(*k->parameter(33), 1.0f);
  EXPECT_TRUE(n.take().empty());
}

}  // namespace
}  // namespace kestrin_au_test

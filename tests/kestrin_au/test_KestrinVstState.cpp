// Saving the class info and restoring it into a new instance.

#include "KestrinAUTestSupport.h"

namespace kestrin_au_test {
namespace {

TEST(KestrinAUState, RestoresEveryParameterIntoANewInstance) {
  Kestrin a = startedKestrin();
  const std::vector<std::pair<AudioUnitParameterID, float>> changes = {
      {0, 0.25f}, {1, 0.5f}, {5, 7.5f}, {8, 1.0f}, {15, 0.0f}, {16, 2.0f}, {27, 1.0f}, {33, 1.0f}};
  for (const auto& [id, v] : changes) ASSERT_EQ(a->setParameter(id, v), noErr);
  CFPropertyListRef state = a->saveState();
  ASSERT_NE(state, nullptr);

  Kestrin b = openKestrin();
  Notifications n(b->unit());
  ASSERT_EQ(b->restoreState(state), noErr);
  for (AudioUnitParameterID id : a->parameterList())
    EXPECT_EQ(*b->parameter(id), *a->parameter(id)) << id;
  EXPECT_EQ(n.take().size(), 70u);  // every restored parameter is notified
  CFRelease(state);

  // The restored voice plays: second bank, button 9 (voice 24).
  ASSERT_EQ(b->start(44100.0, kSlice), noErr);
  b->midi(0x90, 60, 100);
  EXPECT_GT(rms(renderLeft(*b.au, 8192)), 0.001);
}

TEST(KestrinAUState, ASavedKeyPlaysNoNoteWhenRestored) {
  Kestrin a = startedKestrin();
  a->setParameter(40, 1.0f);  // a key held while saving
  CFPropertyListRef state = a->saveState();
  Kestrin b = startedKestrin();
  ASSERT_EQ(b->restoreState(state), noErr);
  CFRelease(state);
  EXPECT_EQ(*b->parameter(40), 1.0f);
  EXPECT_EQ(rms(renderLeft(*b.au, 8192)), 0.0);
  // The keyboard still works: the held key is let go, another is pressed.
  b->setParameter(40, 0.0f);
  b->setParameter(45, 1.0f);
  EXPECT_GT(rms(renderLeft(*b.au, 8192)), 0.001);
}

TEST(KestrinAUState, AnotherUnitsStateIsRefused) {
  Kestrin k = startedKestrin();
  CFPropertyListRef state = k->saveState();
  CFMutableDictionaryRef copy = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  for (const char* key : {"version", "type", "manufacturer", "data"})
    CFDictionarySetValue(copy, CFSTR(key),
                         CFDictionaryGetValue(static_cast<CFDictionaryRef>(state), CFSTR(key)));
  const SInt32 other = static_cast<SInt32>(qnlFourCC('X', 'x', 'x', 'x'));
  CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &other);
  CFDictionarySetValue(copy, CFSTR("subtype"), n);
  CFRelease(n);
  k->setParameter(0, 0.1f);
  EXPECT_EQ(k->restoreState(copy), kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(*k->parameter(0), 0.1f);
  CFRelease(copy);
  CFRelease(state);
}

}  // namespace
}  // namespace kestrin_au_test

/*
 * Checks how parameter changes travel from a notifying caller to registered listeners. A
 * notification is only queued; AUListenerDispatch later calls the listeners on the thread that
 * runs it, with the value the unit holds by then. The queue is shared by the whole process, so the
 * fixture empties it before a test starts. The cases cover order, the skipped sender, overflow,
 * closed units, two instances of one unit, and several threads at once.
 */
#include "ParameterListeners.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AUBase.h"
#include "ComponentEntryPoint.h"
#include "Components.h"

namespace {

class Plain : public AUBase {
 public:
  explicit Plain(ComponentInstance ci) : AUBase(ci, 0, 1) {
    CreateElements();
    // Eight slots, ids 0 to 7, matching the bound in GetParameterInfo.
    Globals()->UseIndexedParameters(8);
  }
  ComponentResult GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                                   AudioUnitParameterInfo& info) override {
    if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
    if (id >= 8) return kAudioUnitErr_InvalidParameter;
    FillInParameterName(info, CFSTR("Value"));
    return noErr;
  }
};

ComponentResult PlainEntry(ComponentParameters* p, void* storage) {
  return ComponentEntryPoint<Plain>::Dispatch(p, storage);
}

struct Seen {
  AudioUnitParameterID id;
  float value;
  void* object;
};

// Runs inside the dispatch, so `seen` is written by the dispatching thread without a lock.
void record(void* ref, void* object, const AudioUnitParameter* p, AudioUnitParameterValue v) {
  static_cast<std::vector<Seen>*>(ref)->push_back({p->mParameterID, v, object});
}

class ListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Component c =
        RegisterComponentRoutine({qnlFourCC('a', 'u', 'f', 'x'), qnlFourCC('P', 'l', 'a', 'n'),
                                  qnlFourCC('T', 'e', 's', 't'), 0, 0},
                                 &PlainEntry, "plain", 1, nullptr);
    ASSERT_EQ(OpenAComponent(c, &unit), noErr);
    ASSERT_EQ(AUListenerCreate(&record, &seen, &listener), noErr);
    AUListenerDispatch();
  }
  void TearDown() override {
    // The listener goes first, while its unit is still open. A test that closes the unit itself
    // sets `unit` to null so that it is not closed twice.
    AUListenerDispose(listener);
    if (unit != nullptr) CloseComponent(unit);
  }
  AudioUnitParameter param(AudioUnitParameterID id) const {
    return {unit, id, kAudioUnitScope_Global, 0};
  }

  AudioUnit unit = nullptr;
  AUParameterListenerRef listener = nullptr;
  std::vector<Seen> seen;
};

TEST_F(ListenerTest, ChangesArriveAtDispatchInOrderWithTheCurrentValue) {
  int a = 0, b = 0;
  const AudioUnitParameter p1 = param(1), p2 = param(2);
  AUListenerAddParameter(listener, &a, &p1);
  AUListenerAddParameter(listener, &b, &p2);
  // Sets the value without announcing it; the notification on the next line is what queues the
  // change.
  AudioUnitSetParameter(unit, 2, kAudioUnitScope_Global, 0, 0.5f, 0);
  AUParameterListenerNotify(nullptr, nullptr, &p2);
  AUParameterListenerNotify(nullptr, nullptr, &p1);
  const AudioUnitParameter p3 = param(3);
  AUParameterListenerNotify(nullptr, nullptr, &p3);  // nobody listens
  EXPECT_TRUE(seen.empty());
  // Three notifications, but only two have a listener, and the result counts the calls made.
  EXPECT_EQ(AUListenerDispatch(), 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].id, 2u);
  EXPECT_EQ(seen[0].value, 0.5f);
  EXPECT_EQ(seen[0].object, &b);
  EXPECT_EQ(seen[1].id, 1u);
  EXPECT_EQ(AUListenerDispatch(), 0);
}

TEST_F(ListenerTest, TheSenderIsNotToldOfItsOwnChange) {
  int self = 0, other = 0;
  const AudioUnitParameter p = param(4);
  AUListenerAddParameter(listener, &self, &p);
  AUListenerAddParameter(listener, &other, &p);
  // The sender is the pair of listener and object: `other` sits on the same listener and is still
  // told.
  ASSERT_EQ(AUParameterSet(listener, &self, &p, 0.25f, 0), noErr);
  AUListenerDispatch();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].object, &other);
  EXPECT_EQ(seen[0].value, 0.25f);
  const AudioUnitParameter missing = param(99);
  EXPECT_EQ(AUParameterSet(listener, &self, &missing, 1.0f, 0), kAudioUnitErr_InvalidParameter);
}

TEST_F(ListenerTest, AnOverflowRefreshesEveryRegisteredParameter) {
  const AudioUnitParameter p1 = param(1), p5 = param(5);
  AUListenerAddParameter(listener, nullptr, &p1);
  AUListenerAddParameter(listener, nullptr, &p5);
  // More notifications than the queue holds. Once some are lost, it is unknown which parameters
  // they concerned, so the registered ones are all refreshed.
  for (int i = 0; i < 20000; ++i) AUParameterListenerNotify(nullptr, nullptr, &p1);
  AUListenerDispatch();
  int ones = 0, fives = 0;
  for (const Seen& s : seen) (s.id == 1 ? ones : fives) += 1;
  EXPECT_GT(ones, 0);
  EXPECT_EQ(fives, 1);  // never notified, refreshed once
}

TEST_F(ListenerTest, ChangesOfAClosedUnitAreDropped) {
  const AudioUnitParameter p = param(1);
  AUListenerAddParameter(listener, nullptr, &p);
  AUParameterListenerNotify(nullptr, nullptr, &p);
  // The change is still queued here; dispatching it afterwards would read the value from a unit
  // that no longer exists.
  CloseComponent(unit);
  unit = nullptr;
  EXPECT_EQ(AUListenerDispatch(), 0);
  EXPECT_TRUE(seen.empty());
}

// Two instances of one unit have parameters of the same ids: a change of
// one reaches only the listeners of that instance, with its own value, and
// closing one leaves the other's changes alone.
TEST_F(ListenerTest, TwoInstancesOfOneUnitKeepTheirChangesApart) {
  Component c = GetComponentFromInstance(unit);
  ASSERT_NE(c, nullptr);
  AudioUnit second = nullptr;
  ASSERT_EQ(OpenAComponent(c, &second), noErr);
  int first = 0, other = 0;
  const AudioUnitParameter p = param(1);
  // Differs from `p` only in the unit, so matching by id alone would mix the two up.
  const AudioUnitParameter q = {second, 1, kAudioUnitScope_Global, 0};
  AUListenerAddParameter(listener, &first, &p);
  AUListenerAddParameter(listener, &other, &q);

  // Without a sending listener nobody is skipped, so the registered listener of this unit hears
  // it.
  ASSERT_EQ(AUParameterSet(nullptr, nullptr, &q, 0.75f, 0), noErr);
  ASSERT_EQ(AUParameterSet(nullptr, nullptr, &p, 0.25f, 0), noErr);
  AUListenerDispatch();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].object, &other);
  EXPECT_EQ(seen[0].value, 0.75f);
  EXPECT_EQ(seen[1].object, &first);
  EXPECT_EQ(seen[1].value, 0.25f);

  seen.clear();
  ASSERT_EQ(AUParameterSet(nullptr, nullptr, &p, 0.5f, 0), noErr);
  ASSERT_EQ(AUParameterSet(nullptr, nullptr, &q, 1.0f, 0), noErr);
  // Both changes are pending at this point; only those of the closed unit may disappear.
  CloseComponent(unit);
  unit = nullptr;
  AUListenerDispatch();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].object, &other);
  EXPECT_EQ(seen[0].value, 1.0f);
  CloseComponent(second);
}

TEST_F(ListenerTest, NotifyFromManyThreadsWhileTheUserInterfaceDispatches) {
  const AudioUnitParameter p = param(6);
  AUListenerAddParameter(listener, nullptr, &p);
  std::atomic<bool> done{false};
  std::vector<std::thread> senders;
  for (int t = 0; t < 3; ++t)
    senders.emplace_back([&] {
      // Each thread sets the value before it notifies and ends with 1999. Whichever thread sets
      // last therefore leaves 1999 in the unit, and its notification comes after that.
      for (int i = 0; i < 2000; ++i) {
        AudioUnitSetParameter(unit, 6, kAudioUnitScope_Global, 0, static_cast<float>(i), 0);
        AUParameterListenerNotify(nullptr, nullptr, &p);
      }
    });
  std::thread ui([&] {
    while (!done.load()) AUListenerDispatch();
  });
  for (auto& s : senders) s.join();
  done = true;
  // `seen` belongs to the dispatching thread until this join. The dispatch after it delivers what
  // the loop left queued, and only then is the vector read here.
  ui.join();
  AUListenerDispatch();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().value, 1999.0f);
}

}  // namespace

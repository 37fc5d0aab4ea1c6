/*
 * Exercises rt::EventQueue from a single thread: items enter through push and leave in the same
 * order through drain or pop. A full queue refuses the new item, counts it and raises a flag that
 * takeOverflow reads and clears. Taking items out makes room again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EventQueue.h"

namespace {

struct Note {
  int32_t key;
  int32_t velocity;
};

std::vector<int32_t> drainKeys(rt::EventQueue<Note>& q) {
  std::vector<int32_t> keys;
  q.drain([&](const Note& n) { keys.push_back(n.key); });
  return keys;
}

}  // namespace

TEST(EventQueue, CapacityIsRoundedUpToAPowerOfTwo) {
  EXPECT_EQ(rt::EventQueue<Note>(0).capacity(), 2u);
  EXPECT_EQ(rt::EventQueue<Note>(3).capacity(), 4u);
  EXPECT_EQ(rt::EventQueue<Note>(256).capacity(), 256u);
}

TEST(EventQueue, KeepsOrderAcrossManyWrapArounds) {
  rt::EventQueue<Note> q(8);
  int32_t next = 0;
  int32_t expected = 0;
  for (int round = 0; round < 1000; ++round) {
    // Five items never fill the eight slots, and since 5 and 8 share no factor, successive rounds
    // begin at each slot in turn and cross the end at different points.
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(q.push({next++, 100}));
    for (int32_t key : drainKeys(q)) ASSERT_EQ(key, expected++);
  }
  EXPECT_EQ(expected, next);
  EXPECT_EQ(q.droppedCount(), 0u);
  EXPECT_FALSE(q.takeOverflow());
}

TEST(EventQueue, OverflowDropsTheNewItemsAndKeepsTheQueued) {
  rt::EventQueue<Note> q(4);
  int accepted = 0;
  for (int32_t k = 0; k < 10; ++k) accepted += q.push({k, 1}) ? 1 : 0;
  EXPECT_EQ(accepted, 4);
  EXPECT_EQ(q.droppedCount(), 6u);
  EXPECT_TRUE(q.takeOverflow());
  EXPECT_FALSE(q.takeOverflow());  // reported once
  EXPECT_EQ(drainKeys(q), (std::vector<int32_t>{0, 1, 2, 3}));

  // Room again after the drain.
  EXPECT_TRUE(q.push({42, 1}));
  Note n{};
  EXPECT_TRUE(q.pop(n));
  EXPECT_EQ(n.key, 42);
  EXPECT_FALSE(q.pop(n));
}

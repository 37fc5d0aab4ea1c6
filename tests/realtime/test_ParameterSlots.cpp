/*
 * Exercises rt::ParameterSlots from a single thread: set stores a value and marks its index, and
 * drain reports the marked indices and clears the marks. Values stay readable before and after a
 * drain. Repeated sets of one index merge into a single change, so the backlog cannot exceed the
 * number of slots.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ParameterSlots.h"

namespace {

std::vector<std::pair<int32_t, float>> drainAll(rt::ParameterSlots& slots) {
  std::vector<std::pair<int32_t, float>> out;
  slots.drain([&](int32_t i, float v) { out.emplace_back(i, v); });
  return out;
}

}  // namespace

TEST(ParameterSlots, DrainGivesEachChangedIndexOnceWithItsLatestValue) {
  rt::ParameterSlots slots(130);  // spans three mark words
  slots.set(129, 0.1f);
  slots.set(64, 0.2f);
  slots.set(0, 0.3f);
  slots.set(64, 0.4f);
  slots.set(63, 0.5f);
  EXPECT_TRUE(slots.pending(64));
  EXPECT_FALSE(slots.pending(1));
  EXPECT_EQ(slots.value(64), 0.4f);  // readable at once, before any drain

  const auto changes = drainAll(slots);
  // Ascending by index, although 129 was set first. Indices 63 and 64 sit on either side of a mark
  // word boundary, and 64 appears once, with 0.4 instead of 0.2.
  const std::vector<std::pair<int32_t, float>> expected = {
      {0, 0.3f}, {63, 0.5f}, {64, 0.4f}, {129, 0.1f}};
  EXPECT_EQ(changes, expected);
  EXPECT_FALSE(slots.pending(64));
  EXPECT_TRUE(drainAll(slots).empty());
  EXPECT_EQ(slots.value(64), 0.4f);
}

TEST(ParameterSlots, OutOfRangeIndicesChangeNothing) {
  rt::ParameterSlots slots(18);
  EXPECT_FALSE(slots.set(-1, 1.0f));
  EXPECT_FALSE(slots.set(18, 1.0f));
  EXPECT_FALSE(slots.set(500, 1.0f));
  EXPECT_EQ(slots.value(500), 0.0f);
  EXPECT_FALSE(slots.pending(-3));
  EXPECT_TRUE(drainAll(slots).empty());

  // With no slots even index 0 is out of range, and drain returns 0 changes.
  rt::ParameterSlots none(0);
  EXPECT_FALSE(none.set(0, 1.0f));
  EXPECT_EQ(none.drain([](int32_t, float) {}), 0);
}

TEST(ParameterSlots, LongRunWithoutConsumerKeepsOnlyTheLatestValues) {
  // A host that automates for minutes while the plug-in is never processed.
  constexpr int32_t kCount = 18;
  constexpr int kSets = kCount * 60000;
  rt::ParameterSlots slots(kCount);
  for (int n = 0; n < kSets; ++n) slots.set(n % kCount, static_cast<float>(n));
  const auto changes = drainAll(slots);
  ASSERT_EQ(changes.size(), static_cast<std::size_t>(kCount));
  for (int32_t i = 0; i < kCount; ++i) {
    EXPECT_EQ(changes[i].first, i);
    // The last round of 18 sets decides: kSets is 1080000, so index 0 ends on 1079982 and index 17
    // on 1079999, both exact in a float.
    EXPECT_EQ(changes[i].second, static_cast<float>(kSets - kCount + i));
  }
}

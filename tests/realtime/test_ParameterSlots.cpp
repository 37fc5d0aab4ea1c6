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

TEST(ParameterSlots, DrainGivesEachChangedIndexInOrderEndingOnItsLatestValue) {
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
  const std::vector<std::pair<int32_t, float>> expected = {
      {0, 0.3f}, {63, 0.5f}, {64, 0.2f}, {64, 0.4f}, {129, 0.1f}};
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
  // Each index: the value before its last, then its last.
  const auto changes = drainAll(slots);
  ASSERT_EQ(changes.size(), static_cast<std::size_t>(2 * kCount));
  for (int32_t i = 0; i < kCount; ++i) {
    EXPECT_EQ(changes[2 * i].first, i);
    EXPECT_EQ(changes[2 * i].second, static_cast<float>(kSets - 2 * kCount + i));
    EXPECT_EQ(changes[2 * i + 1].first, i);
    EXPECT_EQ(changes[2 * i + 1].second, static_cast<float>(kSets - kCount + i));
  }
}

// A value that leaves and comes back before the drain: the drain hands over
// the value it left in between first, so a change-triggered action (a
// switch going off clears an effect) is not lost; a value set again to
// itself, or changed only once, passes once.
TEST(ParameterSlots, AValueThatReturnsBeforeTheDrainIsDeliveredWithTheValueBetween) {
  using Changes = std::vector<std::pair<int32_t, float>>;
  struct Case {
    const char* what;
    std::vector<float> sets;  // index 40 starts drained at 1
    Changes expected;
  };
  const Case cases[] = {
      {"off and on", {0.0f, 1.0f}, {{40, 0.0f}, {40, 1.0f}}},
      {"on, off and on", {1.0f, 0.0f, 1.0f}, {{40, 0.0f}, {40, 1.0f}}},
      {"on and off", {1.0f, 0.0f}, {{40, 1.0f}, {40, 0.0f}}},
      {"off, on, off", {0.0f, 1.0f, 0.0f}, {{40, 1.0f}, {40, 0.0f}}},
      {"off twice", {0.0f, 0.0f}, {{40, 0.0f}}},
      {"the same value", {1.0f, 1.0f, 1.0f}, {{40, 1.0f}}},
      {"one change", {0.25f}, {{40, 0.25f}}},
      {"a ramp", {0.2f, 0.3f, 0.4f}, {{40, 0.3f}, {40, 0.4f}}},
  };
  for (const Case& c : cases) {
    rt::ParameterSlots slots(70);  // index 40 in the second mark word
    slots.set(40, 1.0f);
    drainAll(slots);
    for (float v : c.sets) slots.set(40, v);
    EXPECT_EQ(drainAll(slots), c.expected) << c.what;
    EXPECT_TRUE(drainAll(slots).empty()) << c.what;
  }
}

// Several producer threads against one consumer thread, as the
// user-interface, automation and audio threads of a plug-in. Run under
// ThreadSanitizer in CI.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "EventQueue.h"
#include "ParameterSlots.h"

namespace {

constexpr int kProducers = 4;

}  // namespace

TEST(HandOverConcurrency, LatestValueWinsUnderManyProducers) {
  // Each producer owns one index and also writes a shared one.
  constexpr int32_t kShared = kProducers;
  // The largest value stored is 4 * 20000 = 80000, which a float holds exactly, so the equality
  // checks below are sound.
  constexpr int kSets = 20000;
  rt::ParameterSlots slots(kProducers + 1);
  std::atomic<bool> done{false};
  std::vector<float> lastSeen(kProducers + 1, -1.0f);
  bool wentBack = false;

  std::thread consumer([&] {
    auto check = [&](int32_t i, float v) {
      // Only a producer's own index must rise. On the shared one the stores of several threads
      // interleave, so a later value may be smaller.
      if (i < kProducers && v < lastSeen[i]) wentBack = true;
      lastSeen[i] = v;
    };
    while (!done.load(std::memory_order_acquire)) slots.drain(check);
    // Catches values stored after the loop's last drain but before done was seen.
    slots.drain(check);
  });
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int n = 1; n <= kSets; ++n) {
        slots.set(p, static_cast<float>(n));
        slots.set(kShared, static_cast<float>(p * kSets + n));
      }
    });
  }
  for (auto& t : producers) t.join();
  // Set only after the producers are joined; the release pairs with the consumer's acquire, so its
  // final drain sees every store.
  done.store(true, std::memory_order_release);
  consumer.join();

  EXPECT_FALSE(wentBack) << "a drain delivered an older value than an earlier drain";
  for (int p = 0; p < kProducers; ++p) EXPECT_EQ(lastSeen[p], static_cast<float>(kSets));
  // The shared index ends on the value stored last, whichever thread stored it.
  EXPECT_EQ(lastSeen[kShared], slots.value(kShared));
  bool isSomeonesLast = false;
  // Any producer may store last, so 20000, 40000, 60000 and 80000 are all valid endings.
  for (int p = 0; p < kProducers; ++p)
    isSomeonesLast |= lastSeen[kShared] == static_cast<float>(p * kSets + kSets);
  EXPECT_TRUE(isSomeonesLast);
}

TEST(HandOverConcurrency, QueueDeliversEachAcceptedItemOnceInProducerOrder) {
  struct Item {
    int32_t producer;
    int32_t sequence;
  };
  constexpr int kItems = 20000;
  rt::EventQueue<Item> q(64);  // small, so producers overflow it
  std::atomic<int> running{kProducers};
  std::vector<int> accepted(kProducers, 0);
  std::vector<int> delivered(kProducers, 0);
  std::vector<int32_t> lastSequence(kProducers, -1);
  bool outOfOrder = false;

  std::thread consumer([&] {
    auto take = [&](const Item& it) {
      // Gaps are allowed, since refused items leave them; an equal number would mean a repeat, a
      // smaller one a reordering.
      if (it.sequence <= lastSequence[it.producer]) outOfOrder = true;
      lastSequence[it.producer] = it.sequence;
      ++delivered[it.producer];
    };
    while (running.load(std::memory_order_acquire) > 0) q.drain(take);
    // Items pushed just before the last producer finished may still be queued, so draining goes on
    // until a pass delivers nothing.
    while (q.drain(take) > 0) {
    }
  });
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      // Each producer writes only its own element of accepted, so the counts need no lock and are
      // read after the join.
      for (int32_t n = 0; n < kItems; ++n) accepted[p] += q.push({p, n}) ? 1 : 0;
      running.fetch_sub(1, std::memory_order_release);
    });
  }
  for (auto& t : producers) t.join();
  consumer.join();

  EXPECT_FALSE(outOfOrder);
  uint64_t rejected = 0;
  for (int p = 0; p < kProducers; ++p) {
    EXPECT_EQ(delivered[p], accepted[p]) << "producer " << p;
    rejected += static_cast<uint64_t>(kItems - accepted[p]);
  }
  // Together with the check above, this accounts for every push as either delivered or counted as
  // dropped.
  EXPECT_EQ(q.droppedCount(), rejected);
}

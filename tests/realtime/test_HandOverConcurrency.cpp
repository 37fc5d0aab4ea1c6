// Several producer threads against one consumer thread, as the
// user-interface, automation and audio threads of a plug-in. Run under
// ThreadSanitizer in CI.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
  constexpr int kSets = 20000;
  rt::ParameterSlots slots(kProducers + 1);
  std::atomic<bool> done{false};
  std::vector<float> lastSeen(kProducers + 1, -1.0f);
  bool wentBack = false;

  // The value each drain ends on for an index never goes back; a value
  // between, which a drain hands over before that, may be older.
  std::thread consumer([&] {
    std::vector<float> endOfDrain(kProducers + 1, -1.0f);
    auto drainAndCheck = [&] {
      endOfDrain = lastSeen;
      slots.drain([&](int32_t i, float v) { endOfDrain[i] = v; });
      for (int32_t i = 0; i < kProducers; ++i)
        if (endOfDrain[i] < lastSeen[i]) wentBack = true;
      lastSeen = endOfDrain;
    };
    while (!done.load(std::memory_order_acquire)) drainAndCheck();
    drainAndCheck();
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
  done.store(true, std::memory_order_release);
  consumer.join();

  EXPECT_FALSE(wentBack) << "a drain delivered an older value than an earlier drain";
  for (int p = 0; p < kProducers; ++p) EXPECT_EQ(lastSeen[p], static_cast<float>(kSets));
  // The shared index ends on the value stored last, whichever thread stored it.
  EXPECT_EQ(lastSeen[kShared], slots.value(kShared));
  bool isSomeonesLast = false;
  for (int p = 0; p < kProducers; ++p)
    isSomeonesLast |= lastSeen[kShared] == static_cast<float>(p * kSets + kSets);
  EXPECT_TRUE(isSomeonesLast);
}

// Each producer owns one index (all in one mark word) and sets 1, 2, 3, ...,
// setting the next value only once a drain has delivered the last one. So
// every delivery must be exactly the previous one plus 1: a repeat is a mark
// taken before its value was stored (a stale value), and a value that never
// arrives is a mark cleared without being handed over (a lost value). Both
// faults show within the first few hundred hand-overs.
TEST(HandOverConcurrency, EveryValueIsDeliveredOnceWhenProducersWaitForEachDelivery) {
  constexpr int kOwners = 8;
  constexpr int kValues = 5000;
  constexpr auto kLostAfter = std::chrono::seconds(5);
  rt::ParameterSlots slots(kOwners);
  std::vector<std::atomic<int>> delivered(kOwners);
  for (auto& d : delivered) d.store(0);
  std::atomic<bool> stop{false};
  // First fault seen: index, value delivered (or awaited), value expected.
  std::atomic<int> faultIndex{-1};
  int faultGot = 0, faultExpected = 0;
  bool faultLost = false;
  std::atomic<bool> faultTaken{false};
  auto report = [&](int index, int got, int expected, bool lost) {
    if (faultTaken.exchange(true)) return;
    faultGot = got;
    faultExpected = expected;
    faultLost = lost;
    faultIndex.store(index, std::memory_order_release);
    stop.store(true, std::memory_order_release);
  };

  std::thread consumer([&] {
    while (!stop.load(std::memory_order_acquire)) {
      slots.drain([&](int32_t i, float v) {
        const int expected = delivered[i].load(std::memory_order_relaxed) + 1;
        const int got = static_cast<int>(v);
        if (got != expected) report(i, got, expected, false);
        delivered[i].store(got, std::memory_order_release);
      });
    }
  });
  std::vector<std::thread> producers;
  std::atomic<int> finished{0};
  for (int p = 0; p < kOwners; ++p) {
    producers.emplace_back([&, p] {
      for (int n = 1; n <= kValues && !stop.load(std::memory_order_acquire); ++n) {
        slots.set(p, static_cast<float>(n));
        const auto lostAt = std::chrono::steady_clock::now() + kLostAfter;
        while (delivered[p].load(std::memory_order_acquire) < n) {
          if (stop.load(std::memory_order_acquire)) return;
          if (std::chrono::steady_clock::now() > lostAt) {
            report(p, delivered[p].load(), n, true);
            return;
          }
          std::this_thread::yield();
        }
      }
      if (finished.fetch_add(1) + 1 == kOwners) stop.store(true, std::memory_order_release);
    });
  }
  for (auto& t : producers) t.join();
  consumer.join();

  const int index = faultIndex.load(std::memory_order_acquire);
  if (index >= 0 && faultLost) {
    ADD_FAILURE() << "index " << index << ": value " << faultExpected
                  << " was never delivered (last delivered " << faultGot << ")";
  } else if (index >= 0) {
    ADD_FAILURE() << "index " << index << ": delivered " << faultGot << ", expected "
                  << faultExpected;
  }
  for (int p = 0; p < kOwners; ++p) EXPECT_EQ(delivered[p].load(), kValues) << "index " << p;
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

#pragma once

// Bounded lock-free queue from any number of producer threads to the audio
// thread: notes from the on-screen keys, voice and program changes, and
// whatever else must reach the render in order.
//
// push() may be called from any thread at once; pop() and drain() from the
// audio thread only (a single consumer). Capacity is fixed at construction
// (rounded up to a power of two). When the queue is full, push() drops the
// new item and returns false: the queue keeps what it holds, counts the drop
// and raises an overflow mark that the consumer reads once with
// takeOverflow() (an instrument can answer it by releasing its notes, so a
// dropped note-off cannot leave a note hanging). Nothing blocks, waits or
// allocates after construction; the consumer never waits for a producer: an
// item whose producer has not finished writing it is picked up by the next
// drain.
//
// T must be trivially copyable and default-constructible (plain event
// records).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

namespace rt {

template <class T>
class EventQueue {
  static_assert(std::is_trivially_copyable_v<T>, "events are copied as plain records");

 public:
  // capacity items at least (at least 2; rounded up to a power of two).
  explicit EventQueue(std::size_t capacity)
      : mask_(roundUp(capacity) - 1), cells_(std::make_unique<Cell[]>(mask_ + 1)) {
    for (std::size_t i = 0; i <= mask_; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
  }

  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  std::size_t capacity() const noexcept { return mask_ + 1; }

  // Any thread. Appends item; false (item dropped, overflow marked) when full.
  bool push(const T& item) noexcept {
    std::size_t pos = enqueue_.load(std::memory_order_relaxed);
    Cell* cell;
    for (;;) {
      cell = &cells_[pos & mask_];
      const std::size_t seq = cell->sequence.load(std::memory_order_acquire);
      const auto diff = static_cast<std::ptrdiff_t>(seq - pos);
      if (diff == 0) {
        if (enqueue_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
      } else if (diff < 0) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        overflow_.store(true, std::memory_order_release);
        return false;
      } else {
        pos = enqueue_.load(std::memory_order_relaxed);
      }
    }
    cell->item = item;
    cell->sequence.store(pos + 1, std::memory_order_release);
    return true;
  }

  // Audio thread only. Takes the oldest ready item; false when there is none.
  bool pop(T& out) noexcept {
    Cell& cell = cells_[dequeue_ & mask_];
    const std::size_t seq = cell.sequence.load(std::memory_order_acquire);
    if (seq != dequeue_ + 1) return false;
    out = cell.item;
    cell.sequence.store(dequeue_ + mask_ + 1, std::memory_order_release);
    ++dequeue_;
    return true;
  }

  // Audio thread only. Calls fn(const T&) for the ready items in order, at
  // most capacity() of them (producers racing with the drain cannot keep it
  // going); returns the number of calls.
  template <class Fn>
  std::size_t drain(Fn&& fn) noexcept(noexcept(fn(std::declval<const T&>()))) {
    std::size_t calls = 0;
    T item{};
    while (calls <= mask_ && pop(item)) {
      fn(static_cast<const T&>(item));
      ++calls;
    }
    return calls;
  }

  // Audio thread (or any single reader). True once after one or more pushes
  // were dropped since the last call.
  bool takeOverflow() noexcept { return overflow_.exchange(false, std::memory_order_acq_rel); }

  // Any thread. Items dropped since construction.
  uint64_t droppedCount() const noexcept { return dropped_.load(std::memory_order_relaxed); }

 private:
  struct Cell {
    std::atomic<std::size_t> sequence{0};
    T item{};
  };

  static std::size_t roundUp(std::size_t n) noexcept {
    std::size_t c = 2;
    while (c < n && c < (std::size_t{1} << 30)) c <<= 1;
    return c;
  }

  static constexpr std::size_t kLine = 64;

  const std::size_t mask_;
  std::unique_ptr<Cell[]> cells_;
  alignas(kLine) std::atomic<std::size_t> enqueue_{0};
  alignas(kLine) std::size_t dequeue_ = 0;
  alignas(kLine) std::atomic<uint64_t> dropped_{0};
  std::atomic<bool> overflow_{false};
};

}  // namespace rt

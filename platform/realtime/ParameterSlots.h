#pragma once

// Per-parameter change slots: the hand-over of parameter values from any
// thread to the audio thread.
//
// Each index has an atomic value and a mark. set() (any thread, any number
// of threads at once) stores the value and marks the index; drain() (the
// audio thread only) clears the marks and hands each marked index with its
// value to a callback, in ascending index order. Latest value wins: however
// many sets happen between two drains, the drain ends on the value stored
// last (an index that changed during a drain may be delivered once more by
// the next drain, which then ends on the same or a newer value, never an
// older one).
//
// A change and its return are not lost, though: when an index is set to
// another value and back (on, off, on) before the drain, the drain first
// hands over the value it left in between (off), then the latest (on). A
// receiver whose action happens on a change (a switch that clears an effect
// when it goes off, a selector that restarts something) so sees that change.
// At most those two values pass per index and drain, whatever the number of
// sets; only that value between may be older than one an earlier drain
// handed over, when a set races with a drain.
//
// Memory is fixed at construction, so a host that sets parameters for
// minutes without ever calling process neither grows anything nor loses the
// latest value. set(), value() and drain() never lock, wait or allocate.
// Only the constructor allocates.
//
// Typical use in an instrument:
//
//   rt::ParameterSlots slots_{kNumParams};       // member
//   rt::EventQueue<MyEvent> events_{256};        // member
//
//   void setParameter(int32_t i, float v) {      // any thread
//     live_[i] = v;                               // getParameter answers at once
//     slots_.set(i, v);
//   }
//   void processReplacing(...) {                 // audio thread
//     slots_.drain([&](int32_t i, float v) { applyToEngine(i, v); });
//     events_.drain([&](const MyEvent& e) { applyEvent(e); });
//     ... then the block's MIDI, then render ...
//   }
//
// Parameters are drained before queued events, so a note queued after a
// parameter change is played with that change in place.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace rt {

class ParameterSlots {
 public:
  // count slots, every value 0 and nothing marked.
  explicit ParameterSlots(int32_t count)
      : count_(count > 0 ? count : 0),
        words_((static_cast<std::size_t>(count_) + kPerWord - 1) / kPerWord),
        values_(std::make_unique<std::atomic<float>[]>(static_cast<std::size_t>(count_))),
        between_(std::make_unique<std::atomic<float>[]>(static_cast<std::size_t>(count_))),
        marks_(std::make_unique<std::atomic<uint64_t>[]>(words_ > 0 ? words_ : 1)) {
    for (int32_t i = 0; i < count_; ++i) {
      values_[i].store(0.0f, std::memory_order_relaxed);
      between_[i].store(0.0f, std::memory_order_relaxed);
    }
    for (std::size_t w = 0; w < (words_ > 0 ? words_ : 1); ++w)
      marks_[w].store(0, std::memory_order_relaxed);
  }

  ParameterSlots(const ParameterSlots&) = delete;
  ParameterSlots& operator=(const ParameterSlots&) = delete;

  int32_t size() const noexcept { return count_; }

  // Any thread. Stores value for index and marks it for the next drain.
  // An index outside 0 .. size() - 1 changes nothing and gives false.
  bool set(int32_t index, float value) noexcept {
    if (index < 0 || index >= count_) return false;
    const float replaced = values_[index].exchange(value, std::memory_order_acq_rel);
    const bool changed = !(replaced == value);
    // The value it leaves, in case this set turns out to be a return
    // within one drain; only read once the word says so.
    if (changed) between_[index].store(replaced, std::memory_order_relaxed);
    std::atomic<uint64_t>& word = marks_[wordOf(index)];
    uint64_t seen = word.load(std::memory_order_relaxed);
    for (;;) {
      // Already marked and now changed again: a value lies between the
      // drains. The mark and the note of it change together, so a drain
      // sees both or neither.
      const uint64_t wanted =
          seen | pendingBit(index) |
          ((changed && (seen & pendingBit(index)) != 0) ? betweenBit(index) : 0);
      if (word.compare_exchange_weak(seen, wanted, std::memory_order_acq_rel,
                                     std::memory_order_relaxed))
        return true;
    }
  }

  // Any thread. The value stored last (0 before any set; 0 for an index out
  // of range).
  float value(int32_t index) const noexcept {
    if (index < 0 || index >= count_) return 0.0f;
    return values_[index].load(std::memory_order_acquire);
  }

  // Any thread. True when index is marked and not yet drained.
  bool pending(int32_t index) const noexcept {
    if (index < 0 || index >= count_) return false;
    return (marks_[wordOf(index)].load(std::memory_order_acquire) & pendingBit(index)) != 0;
  }

  // Audio thread only (a single consumer). Calls fn(int32_t index, float
  // value) for every marked index in ascending order, after a value it left
  // and returned to, that value first; clears the marks. Returns the number
  // of calls.
  template <class Fn>
  int32_t drain(Fn&& fn) noexcept(noexcept(fn(int32_t{}, float{}))) {
    int32_t calls = 0;
    for (std::size_t w = 0; w < words_; ++w) {
      if (marks_[w].load(std::memory_order_relaxed) == 0) continue;
      uint64_t marks = marks_[w].exchange(0, std::memory_order_acq_rel);
      uint64_t pending = marks & kPendingMask;
      while (pending != 0) {
        const int b = std::countr_zero(pending);
        pending &= pending - 1;
        const int32_t index = static_cast<int32_t>(w * kPerWord + static_cast<std::size_t>(b / 2));
        const float latest = values_[index].load(std::memory_order_acquire);
        if ((marks & (uint64_t{2} << b)) != 0) {
          const float between = between_[index].load(std::memory_order_relaxed);
          if (!(between == latest)) {
            fn(index, between);
            ++calls;
          }
        }
        fn(index, latest);
        ++calls;
      }
    }
    return calls;
  }

 private:
  // Two bits an index: "pending" and, above it, "a value lies between".
  static constexpr std::size_t kPerWord = 32;
  static constexpr uint64_t kPendingMask = 0x5555555555555555ull;

  static std::size_t wordOf(int32_t index) noexcept {
    return static_cast<std::size_t>(index) / kPerWord;
  }
  static uint64_t pendingBit(int32_t index) noexcept {
    return uint64_t{1} << (2 * (static_cast<std::size_t>(index) % kPerWord));
  }
  static uint64_t betweenBit(int32_t index) noexcept { return pendingBit(index) << 1; }

  static_assert(std::atomic<float>::is_always_lock_free);
  static_assert(std::atomic<uint64_t>::is_always_lock_free);

  int32_t count_;
  std::size_t words_;
  std::unique_ptr<std::atomic<float>[]> values_;
  std::unique_ptr<std::atomic<float>[]> between_;
  std::unique_ptr<std::atomic<uint64_t>[]> marks_;
};

}  // namespace rt

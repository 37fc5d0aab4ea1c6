#pragma once

// Per-parameter change slots: the hand-over of parameter values from any
// thread to the audio thread.
//
// Each index has an atomic value and a dirty bit. set() (any thread, any
// number of threads at once) stores the value and marks the index; drain()
// (the audio thread only) clears the marks and hands each marked index with
// its value to a callback, in ascending index order. Latest value wins:
// however many sets happen between two drains, the drain delivers the value
// stored last (an index that changed during a drain may be delivered once
// more by the next drain, with the same or a newer value, never an older
// one). Memory is fixed at construction, so a host that sets parameters for
// minutes without ever calling process neither grows anything nor loses the
// latest value.
//
// set(), value() and drain() never lock, wait or allocate. Only the
// constructor allocates.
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
        words_((static_cast<std::size_t>(count_) + 63) / 64),
        values_(std::make_unique<std::atomic<float>[]>(static_cast<std::size_t>(count_))),
        dirty_(std::make_unique<std::atomic<uint64_t>[]>(words_ > 0 ? words_ : 1)) {
    for (int32_t i = 0; i < count_; ++i) values_[i].store(0.0f, std::memory_order_relaxed);
    for (std::size_t w = 0; w < (words_ > 0 ? words_ : 1); ++w)
      dirty_[w].store(0, std::memory_order_relaxed);
  }

  ParameterSlots(const ParameterSlots&) = delete;
  ParameterSlots& operator=(const ParameterSlots&) = delete;

  int32_t size() const noexcept { return count_; }

  // Any thread. Stores value for index and marks it for the next drain.
  // An index outside 0 .. size() - 1 changes nothing and gives false.
  bool set(int32_t index, float value) noexcept {
    if (index < 0 || index >= count_) return false;
    values_[index].store(value, std::memory_order_release);
    dirty_[static_cast<std::size_t>(index) / 64].fetch_or(bit(index), std::memory_order_release);
    return true;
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
    return (dirty_[static_cast<std::size_t>(index) / 64].load(std::memory_order_acquire) &
            bit(index)) != 0;
  }

  // Audio thread only (a single consumer). Calls fn(int32_t index, float
  // value) for every marked index in ascending order and clears the marks.
  // Returns the number of calls.
  template <class Fn>
  int32_t drain(Fn&& fn) noexcept(noexcept(fn(int32_t{}, float{}))) {
    int32_t calls = 0;
    for (std::size_t w = 0; w < words_; ++w) {
      if (dirty_[w].load(std::memory_order_relaxed) == 0) continue;
      uint64_t marks = dirty_[w].exchange(0, std::memory_order_acq_rel);
      while (marks != 0) {
        const int b = std::countr_zero(marks);
        marks &= marks - 1;
        const int32_t index = static_cast<int32_t>(w * 64 + static_cast<std::size_t>(b));
        fn(index, values_[index].load(std::memory_order_acquire));
        ++calls;
      }
    }
    return calls;
  }

 private:
  static uint64_t bit(int32_t index) noexcept { return uint64_t{1} << (index % 64); }

  static_assert(std::atomic<float>::is_always_lock_free);
  static_assert(std::atomic<uint64_t>::is_always_lock_free);

  int32_t count_;
  std::size_t words_;
  std::unique_ptr<std::atomic<float>[]> values_;
  std::unique_ptr<std::atomic<uint64_t>[]> dirty_;
};

}  // namespace rt

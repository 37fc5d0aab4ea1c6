#pragma once

// Hands an object the audio thread works with (render buffers sized for a
// new block size, say) over from the host's other threads, so that the
// audio thread never allocates or frees it and never uses one that another
// thread has freed.
//
//   rt::ObjectExchange<Buffers> buffers;
//   buffers.offer(std::make_unique<Buffers>(frames));   // any other thread
//   Buffers* b = buffers.adopt();                       // audio thread, top of a block
//
// offer() (any thread but the audio thread; several at once) makes an
// object the next one; an offer not yet adopted is replaced and deleted.
// adopt() (the audio thread only) takes the newest offer, if there is one,
// and answers the object to work with until its next call; the object it
// gives up is kept aside and deleted by the next offer() or collect(), on
// their thread. Until that has happened, adopt() keeps its object and leaves
// the newest offer waiting, so at most three objects exist at once. Nothing
// here locks or waits; adopt() allocates and frees nothing.

#include <atomic>
#include <memory>

namespace rt {

template <class T>
class ObjectExchange {
 public:
  ObjectExchange() = default;
  ObjectExchange(const ObjectExchange&) = delete;
  ObjectExchange& operator=(const ObjectExchange&) = delete;
  // With no thread using it any more.
  ~ObjectExchange() {
    delete offered_.exchange(nullptr, std::memory_order_acquire);
    delete retired_.exchange(nullptr, std::memory_order_acquire);
    delete current_;
  }

  // Any thread but the audio thread.
  void offer(std::unique_ptr<T> next) {
    collect();
    delete offered_.exchange(next.release(), std::memory_order_acq_rel);
  }

  // Any thread but the audio thread: deletes the object the audio thread
  // gave up, if any.
  void collect() { delete retired_.exchange(nullptr, std::memory_order_acquire); }

  // Audio thread only. The object to use now (null before any offer).
  T* adopt() noexcept {
    // Only this thread puts anything aside, and only when nothing is: what
    // it gives up is never deleted while it is still in use.
    if (retired_.load(std::memory_order_acquire) != nullptr) return current_;
    T* const next = offered_.exchange(nullptr, std::memory_order_acq_rel);
    if (next == nullptr) return current_;
    if (current_ != nullptr) retired_.store(current_, std::memory_order_release);
    current_ = next;
    return current_;
  }

  // Audio thread only (or while no audio thread runs): the object adopt()
  // answered last.
  T* current() const noexcept { return current_; }

 private:
  std::atomic<T*> offered_{nullptr};
  std::atomic<T*> retired_{nullptr};
  T* current_ = nullptr;
};

}  // namespace rt

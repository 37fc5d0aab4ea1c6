#pragma once

// Watches the calling thread for heap and lock operations.
//
//   RealtimeGuard guard;          // armed on this thread from here
//   plugin.renderReplacing(256);
//   guard.disarm();
//   if (guard.violated()) FAIL() << guard.report();
//
// The test executable interposes malloc, calloc, realloc, free, the aligned
// allocation functions, every replaceable operator new and delete, and the
// pthread mutex, rwlock, spin-lock and semaphore waits. It exports them
// dynamically, so a plug-in library opened later binds to these definitions
// instead of the C library's. While a guard is armed on a thread, each such
// call on that thread is counted and the first one is kept with its call
// stack; the call itself is then carried out as usual.
//
// Sanitizer builds own the allocator and the pthread entry points: there the
// hooks are left out and available() is false.

#include <cstddef>
#include <string>

namespace qnl::conformance {

class RealtimeGuard {
 public:
  static bool available();

  RealtimeGuard();   // arms on the calling thread
  ~RealtimeGuard();  // disarms
  RealtimeGuard(const RealtimeGuard&) = delete;
  RealtimeGuard& operator=(const RealtimeGuard&) = delete;

  void arm();
  void disarm();

  // Operations seen on this thread while armed (since construction).
  bool violated() const;
  std::size_t count() const;
  // The first operation: "operator new(240 bytes)" followed by its call
  // stack, one frame per line as "module: function+offset".
  std::string report() const;
};

}  // namespace qnl::conformance

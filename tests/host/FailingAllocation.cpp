/*
 * Countdown behind the program's operator new and delete, kept on malloc and free. The new forms
 * defined here end in allocate, which uses up one of the remaining successes while armed and
 * throws once none are left; the nothrow forms turn that throw into null. The counters are atomic
 * and shared by all threads, so allocations on another thread use up the same budget.
 */
#include "FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> armed{false};
std::atomic<long> remaining{0};  // allocations that still succeed while armed
std::atomic<long> failures{0};

void* allocate(std::size_t size) {
  // fetch_sub returns the count before subtracting: with 2 allowed, calls see 2, 1, then 0, and
  // the third throws.
  if (armed.load(std::memory_order_relaxed) && remaining.fetch_sub(1) <= 0) {
    failures.fetch_add(1);
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would pass for exhaustion.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* allocateNoThrow(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

namespace qnl::test {

void failAllocationsAfter(long allowed) {
  failures = 0;
  remaining = allowed;
  armed = true;
}

void stopFailingAllocations() {
  armed = false;
}

long failedAllocations() {
  return failures.load();
}

}  // namespace qnl::test

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocateNoThrow(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
// A constructor that throws inside a nothrow new-expression gives its
// storage back through these.
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

// A failed allocation anywhere while the plug-in is built makes the entry
// point return null and free what it had built (the sanitizer build checks
// that nothing leaks).
//
// This executable replaces the global allocation functions; the module's
// allocations resolve to them too, so a chosen allocation during the entry
// call can be made to fail.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "VstInterface.h"

namespace {

std::atomic<bool> armed{false};
std::atomic<long> remaining{0};  // allocations that still succeed while armed
std::atomic<long> failures{0};

void* allocate(std::size_t size) {
  if (armed.load(std::memory_order_relaxed) && remaining.fetch_sub(1) <= 0) {
    failures.fetch_add(1);
    throw std::bad_alloc();
  }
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

std::atomic<int> automationNotices{0};

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterAutomate) automationNotices.fetch_add(1);
  return 0;
}

}  // namespace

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

TEST(DravikConstruction, EveryFailedAllocationGivesNoPlugin) {
  void* library = dlopen(DRAVIK_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain"));
  ASSERT_NE(entry, nullptr);

  // Fail the first, second, ... allocation of the construction until one
  // construction needs no more than were allowed.
  bool built = false;
  long allowed = 0;
  for (; allowed < 10000 && !built; ++allowed) {
    failures = 0;
    remaining = allowed;
    armed = true;
    AEffect* effect = entry(hostCallback);
    armed = false;
    if (effect != nullptr) {
      EXPECT_EQ(failures.load(), 0) << allowed;
      EXPECT_EQ(effect->magic, kEffectMagic);
      effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
      built = true;
    } else {
      EXPECT_GT(failures.load(), 0) << "no plug-in although nothing failed, " << allowed;
    }
  }
  EXPECT_TRUE(built);
  // The construction allocates (list nodes, effects, programs, hand-over),
  // so the first attempts must have failed.
  EXPECT_GT(allowed, 100);
  EXPECT_GT(automationNotices.load(), 0);
  dlclose(library);
}

TEST(DravikConstruction, EveryFailedAllocationInTheEditorsOpenLeavesItClosed) {
  void* library = dlopen(DRAVIK_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain"));
  ASSERT_NE(entry, nullptr);
  AEffect* effect = entry(hostCallback);
  ASSERT_NE(effect, nullptr);
  auto dispatch = [&](int32_t opcode) {
    return effect->dispatcher(effect, opcode, 0, 0, nullptr, 0.0f);
  };
  bool opened = false;
  long allowed = 0;
  for (; allowed < 20000 && !opened; ++allowed) {
    failures = 0;
    remaining = allowed;
    armed = true;
    const intptr_t result = dispatch(effEditOpen);  // in memory, no window
    armed = false;
    if (result != 0) {
      EXPECT_EQ(failures.load(), 0) << allowed;
      opened = true;
    } else {
      EXPECT_GT(failures.load(), 0) << "the editor did not open although nothing failed";
      // The plug-in plays on; the editor closed again.
      dispatch(effEditIdle);
      dispatch(effEditClose);
    }
  }
  EXPECT_TRUE(opened);
  EXPECT_GT(allowed, 100);
  dispatch(effEditIdle);
  dispatch(effEditClose);
  dispatch(effClose);
  dlclose(library);
}

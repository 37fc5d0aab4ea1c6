/*
 * Puts hooks in place of the heap functions, operator new and delete, and the locking calls; each
 * reports to note() and then forwards the work. note() records only while the calling thread is
 * armed, and RealtimeGuard arms that record, reads it and turns it into text. The record belongs
 * to the thread and not to the guard object, so a guard must be used on the thread that built it,
 * and a second guard on the same thread clears the first one's count.
 */
#include "RealtimeGuard.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || \
    defined(QNL_CONFORMANCE_SANITIZED)
// Without hooks nothing calls note(), so a guard's count stays 0 whatever the plug-in does;
// available() lets a caller tell this from a real zero.
#define QNL_REALTIME_HOOKS 0
#else
#define QNL_REALTIME_HOOKS 1
#endif

#if QNL_REALTIME_HOOKS
#include <errno.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <new>
#endif

namespace qnl::conformance {

namespace {

constexpr int kMaxFrames = 32;

// Everything trivially constructible: the allocator hooks read it on any
// thread, at any time, without running an initialiser.
struct ThreadState {
  bool armed;
  bool inHook;
  std::size_t count;
  const char* firstCall;
  std::size_t firstSize;
  int frames;
  void* stack[kMaxFrames];
};
// constinit makes the build fail if this ever needs a run-time initialiser, which could otherwise
// run inside a hook.
constinit thread_local ThreadState tState{};

[[maybe_unused]] void note(const char* call, std::size_t size) {
  ThreadState& s = tState;
  // inHook stops recursion: backtrace() may itself allocate or lock, which would come back here
  // through the hooks and be counted as the plug-in's doing.
  if (!s.armed || s.inHook) return;
  s.inHook = true;
  // Only the first operation pays for a stack capture; later ones just raise the count.
  if (s.count++ == 0) {
    s.firstCall = call;
    s.firstSize = size;
    s.frames = ::backtrace(s.stack, kMaxFrames);
  }
  s.inHook = false;
}

std::string describeFrame(void* address) {
  Dl_info info{};
  // An address in no loaded module is shown as the bare pointer.
  if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return text;
  }
  std::string module = info.dli_fname;
  if (const auto slash = module.rfind('/'); slash != std::string::npos) module.erase(0, slash + 1);
  std::string function = "?";
  long offset = 0;
  if (info.dli_sname != nullptr) {
    int status = 0;
    // __cxa_demangle returns malloc'd memory, so free releases it. Plain C names do not demangle,
    // and the raw symbol is shown instead.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), std::free);
    function = status == 0 && demangled ? demangled.get() : info.dli_sname;
    offset = static_cast<char*>(address) - static_cast<char*>(info.dli_saddr);
  } else {
    // With no symbol to name, the offset is taken from the module's load address, which a symbol
    // tool can still look up.
    offset = static_cast<char*>(address) - static_cast<char*>(info.dli_fbase);
  }
  char tail[32];
  std::snprintf(tail, sizeof tail, "+0x%lx", offset);
  return module + ": " + function + tail;
}

}  // namespace

bool RealtimeGuard::available() {
  return QNL_REALTIME_HOOKS != 0;
}

RealtimeGuard::RealtimeGuard() {
  // Cleared before arming, so the count starts from nothing. firstSize and the stack may stay
  // stale, since note() rewrites both when the count leaves 0.
  tState.count = 0;
  tState.firstCall = nullptr;
  tState.frames = 0;
  arm();
}

RealtimeGuard::~RealtimeGuard() {
  disarm();
}

void RealtimeGuard::arm() {
  // Leaves the count alone, so arming again after disarm() adds to what was already seen.
  tState.armed = true;
}
void RealtimeGuard::disarm() {
  tState.armed = false;
}

bool RealtimeGuard::violated() const {
  return tState.count > 0;
}
std::size_t RealtimeGuard::count() const {
  return tState.count;
}

std::string RealtimeGuard::report() const {
  const ThreadState s = tState;  // copy: describing frames allocates
  if (s.count == 0) return "no heap or lock operation";
  std::string text = std::string(s.firstCall);
  // Frees and locks are noted with size 0 and so get no byte count.
  if (s.firstSize != 0) text += "(" + std::to_string(s.firstSize) + " bytes)";
  text += " (" + std::to_string(s.count) + " such operation" + (s.count == 1 ? "" : "s") +
          " in all), called from:";
  // Frames 0 and 1 are note() and the hook itself.
  for (int i = 2; i < s.frames; ++i) {
    text += "\n    " + describeFrame(s.stack[i]);
    // Stops after frame 14, so at most 13 of the captured frames are listed.
    if (i >= 14) break;
  }
  return text;
}

}  // namespace qnl::conformance

#if QNL_REALTIME_HOOKS

using qnl::conformance::note;

// ---------------------------------------------------------------------------
// Heap. The C library keeps its own allocator under these names.
extern "C" {
// The hooks must allocate through these names: calling malloc from the malloc hook would only call
// itself. __libc_free accepts blocks from all four allocating functions, so one release path
// serves plain and aligned memory.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

void* allocate(const char* call, std::size_t size) {
  // A request for 0 bytes becomes 1, because operator new must return a non-null pointer while
  // malloc(0) may return null, which would be taken for exhausted memory.
  note(call, size == 0 ? 1 : size);
  return __libc_malloc(size == 0 ? 1 : size);
}

void* allocateAligned(const char* call, std::size_t size, std::size_t alignment) {
  note(call, size == 0 ? 1 : size);
  return __libc_memalign(alignment, size == 0 ? 1 : size);
}

void release(const char* call, void* pointer) {
  // Deleting null does nothing, so it is not counted as a heap operation.
  if (pointer == nullptr) return;
  note(call, 0);
  __libc_free(pointer);
}

// Warm up the unwinder before any guard is armed: its first use loads a
// library and allocates.
[[gnu::constructor]] void warmUpBacktrace() {
  void* frames[2];
  ::backtrace(frames, 2);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
  note("malloc", size);
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  note("calloc", count * size);
  return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) noexcept {
  note("realloc", size);
  return __libc_realloc(pointer, size);
}

void free(void* pointer) noexcept {
  // As with delete, freeing null does not count.
  if (pointer != nullptr) note("free", 0);
  __libc_free(pointer);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  note("memalign", size);
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  note("aligned_alloc", size);
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
  note("posix_memalign", size);
  // The alignment must be a multiple of the pointer size and a power of two: with 8-byte pointers,
  // 4 fails the first test and 24 the second. Failures are returned as codes and leave *result
  // untouched; the call has been counted by then.
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *result = p;
  return 0;
}

}  // extern "C"

void* operator new(std::size_t size) {
  void* p = allocate("operator new", size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) {
  void* p = allocate("operator new[]", size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // The nothrow forms pass a null result on instead of throwing.
  return allocate("operator new", size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate("operator new[]", size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  // The compiler picks the align_val_t forms for types aligned more strictly than plain new
  // guarantees.
  void* p = allocateAligned("operator new", size, static_cast<std::size_t>(alignment));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  void* p = allocateAligned("operator new[]", size, static_cast<std::size_t>(alignment));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateAligned("operator new", size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateAligned("operator new[]", size, static_cast<std::size_t>(alignment));
}

void operator delete(void* p) noexcept {
  release("operator delete", p);
}
void operator delete[](void* p) noexcept {
  release("operator delete[]", p);
}
void operator delete(void* p, std::size_t) noexcept {
  // Size and alignment arguments are ignored in all the delete forms, since __libc_free needs only
  // the pointer.
  release("operator delete", p);
}
void operator delete[](void* p, std::size_t) noexcept {
  release("operator delete[]", p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  release("operator delete", p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  release("operator delete[]", p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  release("operator delete", p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  release("operator delete[]", p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  release("operator delete", p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  release("operator delete[]", p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  release("operator delete", p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  release("operator delete[]", p);
}

// ---------------------------------------------------------------------------
// Locks and waits: forwarded to the next definition (the C library's).
namespace {

template <class Fn>
Fn nextDefinition(std::atomic<Fn>& slot, const char* name) {
  Fn fn = slot.load(std::memory_order_relaxed);
  if (fn == nullptr) {
    // RTLD_NEXT searches the objects after this one; a default lookup could find the hook itself
    // and recurse without end. Threads racing here look up the same address, so relaxed ordering
    // is enough.
    fn = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
    slot.store(fn, std::memory_order_relaxed);
  }
  return fn;
}

// Each hook gets its own slot. The atomic is constant-initialised, so entering the function needs
// no initialisation guard, which could itself take a lock.
#define QNL_FORWARD_LOCK(name, Arg)                  \
  extern "C" int name(Arg* object) noexcept {        \
    static std::atomic<int (*)(Arg*)> next{nullptr}; \
    note(#name, 0);                                  \
    return nextDefinition(next, #name)(object);      \
  }

}  // namespace

// The try variants count as well, although they return at once instead of waiting.
QNL_FORWARD_LOCK(pthread_mutex_lock, pthread_mutex_t)
QNL_FORWARD_LOCK(pthread_mutex_trylock, pthread_mutex_t)
QNL_FORWARD_LOCK(pthread_rwlock_rdlock, pthread_rwlock_t)
QNL_FORWARD_LOCK(pthread_rwlock_wrlock, pthread_rwlock_t)
QNL_FORWARD_LOCK(pthread_rwlock_tryrdlock, pthread_rwlock_t)
QNL_FORWARD_LOCK(pthread_rwlock_trywrlock, pthread_rwlock_t)
QNL_FORWARD_LOCK(pthread_spin_lock, pthread_spinlock_t)

extern "C" int sem_wait(sem_t* semaphore) {
  // Spelled out because the macro's hooks are noexcept: sem_wait is a cancellation point, and
  // glibc cancels a thread by unwinding its stack, which must be able to pass through this frame.
  static std::atomic<int (*)(sem_t*)> next{nullptr};
  note("sem_wait", 0);
  return nextDefinition(next, "sem_wait")(semaphore);
}

#endif  // QNL_REALTIME_HOOKS

#include "Interrupt.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

namespace qnl::host {

namespace {

volatile std::sig_atomic_t gDeferDepth = 0;
volatile std::sig_atomic_t gSignal = 0;

// The registered temporary file: the handler reads the name only while
// gTemporarySet is 1, and the name changes only while it is 0.
char gTemporaryPath[PATH_MAX + 1] = {};
volatile std::sig_atomic_t gTemporarySet = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void endBySignal(int sig) {
  // Async-signal-safe: unlink, sigaction, sigprocmask and raise only.
  if (gTemporarySet != 0) ::unlink(gTemporaryPath);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void onSignal(int sig) {
  if (gDeferDepth == 0 || gSignal != 0) {
    endBySignal(sig);
    return;
  }
  gSignal = sig;
}

}  // namespace

void installInterruptHandlers() {
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked write or open returns EINTR
  for (int s : kSignals) {
    struct sigaction old {};
    sigaction(s, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // e.g. started with nohup: stay ignored
    sigaction(s, &sa, nullptr);
  }
}

int interruptSignal() {
  return gSignal;
}

void reraiseInterrupt() {
  if (gSignal != 0) endBySignal(gSignal);
}

bool registerTemporaryFile(const char* path) {
  gTemporarySet = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t n = std::strlen(path);
  if (n >= sizeof gTemporaryPath) return false;
  std::memcpy(gTemporaryPath, path, n + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gTemporarySet = 1;
  return true;
}

void forgetTemporaryFile(const char* path) {
  if (gTemporarySet != 0 && std::strcmp(gTemporaryPath, path) == 0) gTemporarySet = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

DeferInterrupts::DeferInterrupts() {
  gDeferDepth = gDeferDepth + 1;
}

DeferInterrupts::~DeferInterrupts() {
  if (active_) gDeferDepth = gDeferDepth - 1;
}

void DeferInterrupts::done() {
  if (!active_) return;
  active_ = false;
  gDeferDepth = gDeferDepth - 1;
  gSignal = 0;
}

}  // namespace qnl::host

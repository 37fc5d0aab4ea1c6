#include "Interrupt.h"

#include <csignal>

namespace qnl::host {

namespace {

volatile std::sig_atomic_t gDeferDepth = 0;
volatile std::sig_atomic_t gSignal = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void endBySignal(int sig) {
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

DeferInterrupts::DeferInterrupts() {
  gDeferDepth = gDeferDepth + 1;
}

DeferInterrupts::~DeferInterrupts() {
  gDeferDepth = gDeferDepth - 1;
}

}  // namespace qnl::host

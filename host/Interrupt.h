#pragma once

// Interruption of the qnl-host tool by SIGINT, SIGTERM or SIGHUP.
//
// By default such a signal ends the process at once, with the signal's usual
// status. While a DeferInterrupts object lives (work that leaves a file behind
// unless it is finished or cleaned up), the first signal is only recorded:
// the work sees interruptSignal() become non-zero, stops and cleans up, and
// the tool then ends itself with reraiseInterrupt(). A second signal ends the
// process at once.

namespace qnl::host {

// Installs the handlers (the executable's main does, before any work).
void installInterruptHandlers();

// The recorded signal, or 0.
int interruptSignal();

// Ends the process by the recorded signal, if one was recorded; returns
// otherwise.
void reraiseInterrupt();

class DeferInterrupts {
 public:
  DeferInterrupts();
  ~DeferInterrupts();
  DeferInterrupts(const DeferInterrupts&) = delete;
  DeferInterrupts& operator=(const DeferInterrupts&) = delete;
};

}  // namespace qnl::host

#pragma once

// Interruption of the qnl-host tool by SIGINT, SIGTERM or SIGHUP.
//
// By default such a signal ends the process at once, with the signal's usual
// status. While a DeferInterrupts object lives (work that leaves a file behind
// unless it is finished or cleaned up), the first signal is only recorded:
// the work sees interruptSignal() become non-zero, stops and cleans up, and
// the tool then ends itself with reraiseInterrupt(). A second signal ends the
// process at once, after removing the registered temporary file (see
// registerTemporaryFile) so that nothing is left behind then either. Once the
// work is final (its file is in place), done() forgets a signal that came too
// late to stop it: the tool reports the work as done.

namespace qnl::host {

// Installs the handlers (the executable's main does, before any work).
void installInterruptHandlers();

// The recorded signal, or 0.
int interruptSignal();

// Ends the process by the recorded signal, if one was recorded; returns
// otherwise.
void reraiseInterrupt();

// The one temporary file that a signal ending the process at once removes
// first (the name is copied into a fixed buffer the signal handler reads).
// Returns false, registering nothing, for a name longer than PATH_MAX.
bool registerTemporaryFile(const char* path);
// Unregisters `path` if it is the registered file; call it after the file has
// been removed or renamed, so that no signal in between can leave it behind.
void forgetTemporaryFile(const char* path);

class DeferInterrupts {
 public:
  DeferInterrupts();
  ~DeferInterrupts();
  DeferInterrupts(const DeferInterrupts&) = delete;
  DeferInterrupts& operator=(const DeferInterrupts&) = delete;

  // The work is final: a signal recorded so far is forgotten, and one from
  // now on ends the process at once, as outside the deferral.
  void done();

 private:
  bool active_ = true;
};

}  // namespace qnl::host

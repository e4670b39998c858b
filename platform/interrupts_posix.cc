// Interruptions on POSIX: SIGINT, SIGTERM and SIGHUP remove the watched
// temporary file, then end the program with the same signal.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/interrupts.h"

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler reads: set before `watching`, which it checks first.
volatile sig_atomic_t watching = 0;
int watchedFolder = -1;
const char* watchedName = nullptr;
bool installed = false;
sigset_t heldMask;
sigset_t savedMask;

// Only async-signal-safe calls: unlinkat, sigaction, raise. The signal is
// blocked while this runs, so the raised one arrives, with the default
// action, when it returns.
void onInterrupt(int signal) {
  if (watching != 0) unlinkat(watchedFolder, watchedName, 0);
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  raise(signal);
}

void installHandler() {
  if (installed) return;
  installed = true;
  struct sigaction handler = {};
  handler.sa_handler = onInterrupt;
  sigemptyset(&handler.sa_mask);
  for (const int signal : kInterrupts) sigaddset(&handler.sa_mask, signal);
  for (const int signal : kInterrupts) {
    struct sigaction earlier = {};
    // nohup and `trap '' INT` ask for the signal to be ignored: it stays so.
    if (sigaction(signal, nullptr, &earlier) == 0 && earlier.sa_handler == SIG_IGN) continue;
    sigaction(signal, &handler, nullptr);
  }
}

}  // namespace

void ignoreWriteSignals() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void holdInterrupts() {
  sigemptyset(&heldMask);
  for (const int signal : kInterrupts) sigaddset(&heldMask, signal);
  sigprocmask(SIG_BLOCK, &heldMask, &savedMask);
}

void releaseInterrupts() { sigprocmask(SIG_SETMASK, &savedMask, nullptr); }

void watchTemporaryFile(int folder, const char* name) {
  installHandler();
  watchedFolder = folder;
  watchedName = name;
  watching = 1;
}

void stopWatchingTemporaryFile() { watching = 0; }

bool temporaryFileRemoved() { return false; }

// Interruptions on POSIX: every signal another program may send whose
// default is to end the process removes the watched temporary file, then
// ends the program with the same signal.
//
// The handlers go in only where a signal's default action would not do
// that: once a watched file has a name outside a hold (the default would
// leave the file behind), and in the first process of a PID namespace,
// whose signals left to their default the system drops. Anywhere else the
// default action ends the program just as the handler would, and a file of
// no name (O_TMPFILE) goes with the process. Some forty sigaction calls
// every run, for a file that is named only under held interrupts, were
// 1.4 to 1.7 % of a conversion.
//
// Left out: the signals of a fault in the program itself (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGTRAP, SIGSYS, SIGABRT), which a debugger or a
// sanitizer must see as they come; SIGPIPE and SIGXFSZ, which the run
// ignores (a failed write); SIGIO, which a read lease's break sends and the
// run ignores too; SIGKILL and SIGSTOP, which cannot be caught.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/interrupts.h"

namespace {

constexpr int kInterrupts[] = {
    SIGHUP,    SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// What the handler reads: set before `watching`, which it checks first.
volatile sig_atomic_t watching = 0;
int watchedFolder = -1;
const char* watchedName = nullptr;
bool installed = false;
sigset_t heldMask;
sigset_t savedMask;

// Only async-signal-safe calls: unlinkat, sigaction, sigprocmask, raise,
// _exit. The signal, back to its default action and let through, ends the
// program as it would have; where it does not (the process is a PID
// namespace's first, as in a container, whose default-handled signals the
// system drops), the program ends all the same, with the status a shell
// gives a run ended by it.
void onInterrupt(int signal) {
  if (watching != 0) unlinkat(watchedFolder, watchedName, 0);
  watching = 0;
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);
}

// Every interruption: those above and the real-time signals, whose
// default ends the process too.
void addInterrupts(sigset_t* set) {
  for (const int signal : kInterrupts) sigaddset(set, signal);
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(set, signal);
#endif
}

// One call a signal, as a run installs some forty: the handler goes in, and
// where the signal was ignored (nohup and `trap '' INT` ask for that) the
// earlier action goes back at once. Interrupts are held meanwhile.
void catchInterrupt(int signal, const struct sigaction& handler) {
  struct sigaction earlier = {};
  if (sigaction(signal, &handler, &earlier) == 0 && earlier.sa_handler == SIG_IGN) {
    sigaction(signal, &earlier, nullptr);
  }
}

// Call with interrupts held, so that a signal ignored from the start never
// meets the handler in the moment before its earlier action is back.
void installHandler() {
  if (installed) return;
  installed = true;
  struct sigaction handler = {};
  handler.sa_handler = onInterrupt;
  sigemptyset(&handler.sa_mask);
  addInterrupts(&handler.sa_mask);
  for (const int signal : kInterrupts) catchInterrupt(signal, handler);
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) catchInterrupt(signal, handler);
#endif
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
  addInterrupts(&heldMask);
  sigprocmask(SIG_BLOCK, &heldMask, &savedMask);
}

void releaseInterrupts() {
  if (watching != 0) installHandler();
  sigprocmask(SIG_SETMASK, &savedMask, nullptr);
}

void endEveryRunOnInterrupt() {
  // Only the first process of a PID namespace is spared the default
  // action of a signal; the system tells it by its number there, 1.
  if (installed || getpid() != 1) return;
  holdInterrupts();
  installHandler();
  releaseInterrupts();
}

void watchTemporaryFile(int folder, const char* name) {
  watchedFolder = folder;
  watchedName = name;
  watching = 1;
}

void stopWatchingTemporaryFile() { watching = 0; }

bool temporaryFileRemoved() { return false; }

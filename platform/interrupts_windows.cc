// Interruptions on Windows: a console's Ctrl+C, Ctrl+Break or closing
// call a handler on a thread of its own, which removes the watched
// temporary file and lets the default handler end the process. A lock
// keeps it from slipping in between the run's own steps on the file.

#include <windows.h>

#include "platform/interrupts.h"

namespace {

CRITICAL_SECTION lock;
bool lockReady = false;
bool handlerInstalled = false;
const wchar_t* watched = nullptr;
bool removed = false;

BOOL WINAPI onControl(DWORD) {
  EnterCriticalSection(&lock);
  // The file is open, shared for deletion: it goes when the process ends.
  if (watched != nullptr && DeleteFileW(watched) != 0) removed = true;
  watched = nullptr;
  LeaveCriticalSection(&lock);
  return FALSE;
}

}  // namespace

void ignoreWriteSignals() {}

void holdInterrupts() {
  // Made before the handler exists, on the run's one thread.
  if (!lockReady) {
    InitializeCriticalSection(&lock);
    lockReady = true;
  }
  EnterCriticalSection(&lock);
}

void releaseInterrupts() { LeaveCriticalSection(&lock); }

void watchTemporaryFile(const wchar_t* path) {
  if (!handlerInstalled) handlerInstalled = SetConsoleCtrlHandler(onControl, TRUE) != 0;
  watched = path;
}

void stopWatchingTemporaryFile() { watched = nullptr; }

void endEveryRunOnInterrupt() {}

bool temporaryFileRemoved() { return removed; }

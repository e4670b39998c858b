// The temporary output file removed when the run is interrupted, so that
// an interrupted run leaves the output as it was and nothing beside it.
// Used by output_file_*.cc, and by the run around the workbook library,
// whose temporary files have a name for a moment; one source per system:
// interrupts_posix.cc (every signal another program may send that ends a
// process by default: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, ...) and
// interrupts_windows.cc (the console's Ctrl+C, Ctrl+Break and closing).

#ifndef TAVIK2CSV_PLATFORM_INTERRUPTS_H_
#define TAVIK2CSV_PLATFORM_INTERRUPTS_H_

// Makes a file size limit (SIGXFSZ) and a pipe whose reader went away
// (SIGPIPE) plain write failures, which the run reports, instead of an end
// without a message. Nothing to do on Windows.
void ignoreWriteSignals();

// Holds interruptions back until releaseInterrupts, so that creating a
// file and watching it, or renaming it and no longer watching it, happen
// as one step. Not nested.
void holdInterrupts();
void releaseInterrupts();

// From now on an interruption removes the temporary file before it ends
// the program as it would have; a signal ignored when the program started
// stays ignored. What names the file must stay valid until
// stopWatchingTemporaryFile. Call both with interrupts held: on POSIX the
// handlers are put in place when interrupts are released with a file
// still watched, so a file named and renamed within one hold costs none.
#ifdef _WIN32
void watchTemporaryFile(const wchar_t* path);
#else
void watchTemporaryFile(int folder, const char* name);
#endif
void stopWatchingTemporaryFile();

// Makes sure an interruption ends the run from now on even where the
// system drops a signal left to its default action: in the first process
// of a PID namespace (a container's program, stopped by `docker stop`).
// Elsewhere the default action ends the program, and this does nothing;
// nothing on Windows either, whose console handler ends the process.
void endEveryRunOnInterrupt();

// Whether an interruption has already removed the watched file. On POSIX
// the program ends with the signal, so this is always false; on Windows
// the handler runs on a thread of its own while the run goes on until the
// process ends. Call with interrupts held.
bool temporaryFileRemoved();

#endif  // TAVIK2CSV_PLATFORM_INTERRUPTS_H_

// The CSV file's place and the file written there. A path where nothing
// is yet, or a regular file that a new file can replace with nothing lost,
// gets a new temporary file beside it, created exclusively, which is
// renamed over the output once it is complete, so that the output's name
// always holds either the earlier file or a finished one. A regular file
// that a rename would change in more than its content (on POSIX: one with
// other links, mounted on its own, whose owner or group this user cannot
// give, with attributes or an ACL the new file cannot take, in a folder
// the user may not write) is written in place instead, as careful editors
// do: the whole output is made in memory first, and the file is written
// only then. Anything else (a device such as /dev/null or NUL, a named
// pipe) is written straight.
// One source per system: output_file_posix.cc (also the web page's
// in-memory files) and output_file_windows.cc.
//
// The place is looked at once, and everything after works on what was
// found then: on POSIX the folder stays open and every later call names
// the file inside it, so that no later step depends on a path still
// leading where it led.

#ifndef TAVIK2CSV_PLATFORM_OUTPUT_FILE_H_
#define TAVIK2CSV_PLATFORM_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdio>

#include "platform/files.h"
#include "platform/native_text.h"

enum class OutputKind {
  fresh,     // nothing there yet: a new file appears
  regular,   // a regular file the run may replace
  stream,    // not a regular file nor a folder: written straight
  unusable,  // a folder, a file the run may not write, or the system cannot say
};

// Why the output cannot be created, as far as the system tells: for a
// person to read what to do.
enum class CreateFailure {
  unknown,
  heldOpen,           // another program holds the file open (Windows)
  readOnly,           // a file the user may not write
  folderNotWritable,  // a folder the user may not write in, or not enter
  noSpace,            // the disk or the user's quota is full
  nameRefused,        // a name or path the system does not take
  noFolder,           // the folder on the way is missing
  folderInPlace,      // a folder has the output's name
};

// Where writing a path goes, after the symbolic links its last part leads
// through.
struct OutputPlace {
  OutputKind kind;
  // The file found there (kinds regular and stream).
  FileIdentity identity;
  // The name the output's file has, or gets, in its folder: on POSIX the
  // last part of the path that the links lead to; on Windows the name as
  // stored (see writtenFileName in files.h). Empty for standard output.
  NativeChar name[kPathCapacity];
  // A stream's path, opened as the system resolves it.
  const NativeChar* streamPath;
  // Why the place is unusable, or why openOutputFile failed.
  CreateFailure failure;
#ifdef _WIN32
  // The path that is written or replaced, and the temporary file's.
  wchar_t target[kPathCapacity];
  wchar_t temporary[kPathCapacity];
#else
  int folder;  // the open folder of `name`, or -1
  // A stream's file, held without access (O_PATH) from the look on, so
  // that the open reaches that very file; or -1.
  int streamObject;
  // The temporary file's name; empty while it has none (O_TMPFILE).
  char temporary[256];
  // The file the run writes, by identity: after the rename the output's
  // name must lead to it.
  FileIdentity written;
  // A replaced file's permission bits, owner and group.
  unsigned permissions;
  long long owner;
  long long group;
  // Whether the regular file found is written in place (see above).
  bool inPlace;
#endif
};

// The most bytes an output written in place can take: it is held in
// memory whole before the file is written.
constexpr std::size_t kInPlaceCapacity = 4 * 1024 * 1024;

// The file being written.
struct OutputFile {
  bool temporary;      // renamed over the output by finishOutputFile
  bool inPlace;        // the earlier file itself, written by finishOutputFile
  std::size_t length;  // the bytes held so far, written in place
  std::FILE* stream;   // standard output, written through the C library
#ifdef _WIN32
  void* handle;
#else
  int descriptor;
#endif
};

// Looks at where writing `path` goes and fills `place`; its kind says what
// was found, and for an unusable place its failure says why. Release it with releaseOutputPlace.
void findOutputPlace(const NativeChar* path, OutputPlace* place);

// Whether `path` names this process's standard output itself
// ("/dev/stdout", "/dev/fd/1", "/proc/self/fd/1" on POSIX), which is then
// written as "-o:-" writes it: through the stream, whatever file or pipe
// is behind it (one opened for appending is appended to). Never on Windows.
bool meansStandardOutput(const NativeChar* path);

// Sets `file` to write straight to `stream` (standard output, for "-o:-"),
// which stays open, and `place` to a stream of no name. Makes SIGXFSZ and
// SIGPIPE plain write failures too, as openOutputFile does.
void useOutputStream(std::FILE* stream, OutputPlace* place, OutputFile* file);

// Closes what findOutputPlace holds open.
void releaseOutputPlace(OutputPlace* place);

// Opens the file to write for a place of kind fresh, regular or stream: a
// new temporary file beside the output (a replaced file's permission bits
// on POSIX, else the usual ones for a new file), or the stream itself.
// Also makes SIGXFSZ and SIGPIPE plain write failures, and arranges for
// the temporary file to go when the run is interrupted (SIGINT, SIGTERM,
// SIGHUP; a console's Ctrl+C or closing on Windows). Returns false, with
// nothing created, when that cannot be done, or when a stream's place
// holds a regular file by the time it is opened; `place->failure` then
// says why.
bool openOutputFile(OutputPlace* place, OutputFile* file);

// Writes all `length` bytes at the file's end. Returns false on failure.
bool writeOutputFile(OutputFile* file, const char* bytes, std::size_t length);

// Gives a temporary file made without a name (Linux's O_TMPFILE) its
// temporary name beside the output, under which an interruption removes
// it; a file that has its name already keeps it. finishOutputFile does
// this itself first. Returns false when the name cannot be given; the file
// is then still the caller's to finish or abandon.
bool nameOutputFile(OutputPlace* place, OutputFile* file);

// Closes the file; a temporary one is named (nameOutputFile) and renamed
// over the output, every interruption held meanwhile, and the output's
// name must then lead to that very file. Returns false when closing,
// naming or renaming fails, or another file came into the place; a
// temporary file is then removed and the output left as it was.
bool finishOutputFile(OutputPlace* place, OutputFile* file);

// Closes the file and removes a temporary one: the output stays as it was.
void abandonOutputFile(OutputPlace* place, OutputFile* file);

#endif  // TAVIK2CSV_PLATFORM_OUTPUT_FILE_H_

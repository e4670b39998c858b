// A file for a library that opens its output by name itself, as the
// workbook library opens its zip: a temporary file, a name by which the
// library opens it to write it from its start, and a folder for the
// library's own temporary files. The program then reads back what the
// library wrote. One source per system:
//
//   scratch_file_posix.cc    in the system's temporary folder ($TMPDIR, or
//                            /tmp when that fails), with no name there
//                            (O_TMPFILE; where that is missing, unlinked
//                            as soon as made), so that nothing of it is
//                            left however the run ends; the library
//                            reaches it through the open descriptor's name
//                            under /proc/self/fd (or /dev/fd)
//   scratch_file_windows.cc  in the user's temporary folder under an ASCII
//                            name, in a path the library's ANSI file calls
//                            can take (the folder's short name when its
//                            long one is no text of the ANSI code page);
//                            removed when closed, and by the system once the
//                            program has opened it again to read it back
//   scratch_file_web.cc      the page's in-memory /tmp, whose files have
//                            no name for an open descriptor: named, and
//                            removed when closed

#ifndef TAVIK2CSV_PLATFORM_SCRATCH_FILE_H_
#define TAVIK2CSV_PLATFORM_SCRATCH_FILE_H_

#include <cstddef>

struct ScratchFile {
#ifdef _WIN32
  void* handle;  // open to read back, or null
  wchar_t path[260];
#else
  int descriptor;  // -1 when closed
#endif
  // The name the library opens, in the bytes its file calls take.
  char name[260];
  // The folder for the library's own temporary files, likewise.
  char folder[260];
};

// Makes the file. Returns false, with nothing made, when it cannot.
bool openScratchFile(ScratchFile* file);

// Reads up to `capacity` bytes of what the file holds from `offset` into
// `bytes`, and sets `length` to how many (0 at its end). Returns false
// when reading fails.
bool readScratchFile(ScratchFile* file, long long offset, char* bytes, std::size_t capacity,
                     std::size_t* length);

// Closes the file, which leaves nothing behind.
void closeScratchFile(ScratchFile* file);

#endif  // TAVIK2CSV_PLATFORM_SCRATCH_FILE_H_

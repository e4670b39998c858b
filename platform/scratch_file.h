// A file for a library that opens its output by name itself, as the
// workbook library opens its zip: a temporary file the program holds open,
// and a name by which the library opens that same file to write it from
// its start. The program then reads back, through its own handle, what
// the library wrote.
//
// The file lies in the system's temporary folder ($TMPDIR, or /tmp when
// that fails) and
// has no name there from the moment it is made, so that nothing of it is
// left however the run ends; the library reaches it through the open
// descriptor's name under /proc/self/fd (or /dev/fd). One source per
// system: scratch_file_posix.cc.

#ifndef TAVIK2CSV_PLATFORM_SCRATCH_FILE_H_
#define TAVIK2CSV_PLATFORM_SCRATCH_FILE_H_

#include <cstddef>

struct ScratchFile {
  int descriptor;  // -1 when closed
  // The name the library opens, in the bytes its file calls take.
  char name[64];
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

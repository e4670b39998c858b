// The scratch file in the web page's in-memory file system, which cannot
// open a file again through its descriptor's name: a file named in /tmp,
// removed when closed. Nothing of it outlives the page's memory.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/scratch_file.h"

bool openScratchFile(ScratchFile* file) {
  file->descriptor = -1;
  std::snprintf(file->folder, sizeof file->folder, "/tmp");
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::snprintf(file->name, sizeof file->name, "/tmp/tavik2csv-%d.xlsx", attempt);
    const int descriptor = open(file->name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
      file->descriptor = descriptor;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool readScratchFile(ScratchFile* file, long long offset, char* bytes, std::size_t capacity,
                     std::size_t* length) {
  const ssize_t got = pread(file->descriptor, bytes, capacity, static_cast<off_t>(offset));
  if (got < 0) return false;
  *length = static_cast<std::size_t>(got);
  return true;
}

void closeScratchFile(ScratchFile* file) {
  if (file->descriptor < 0) return;
  close(file->descriptor);
  unlink(file->name);
  file->descriptor = -1;
}

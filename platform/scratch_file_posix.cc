// The scratch file on POSIX systems: made with no name (O_TMPFILE), or
// else with mkostemp and unlinked at once; the library opens it again
// through the descriptor's name.

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/scratch_file.h"

namespace {

constexpr char kPattern[] = "/tavik2csv-XXXXXX";

// Makes the file in `folder`, unless the pattern does not fit after it,
// and keeps the folder in `file`; returns its descriptor or -1.
int makeUnnamedFile(const char* folder, ScratchFile* file) {
  char pattern[sizeof file->folder + sizeof kPattern];
  if (folder == nullptr || folder[0] == '\0' || std::strlen(folder) >= sizeof file->folder) {
    return -1;
  }
#ifdef O_TMPFILE
  // A file that never has a name, so that even SIGKILL leaves nothing.
  int descriptor = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#else
  int descriptor = -1;
#endif
  if (descriptor < 0) {
    // Named from mkostemp to unlink: a moment, on systems or file systems
    // without O_TMPFILE.
    std::snprintf(pattern, sizeof pattern, "%s%s", folder, kPattern);
    descriptor = mkostemp(pattern, O_CLOEXEC);
    if (descriptor < 0) return -1;
    unlink(pattern);
  }
  std::snprintf(file->folder, sizeof file->folder, "%s", folder);
  return descriptor;
}

}  // namespace

bool openScratchFile(ScratchFile* file) {
  file->descriptor = -1;
  // $TMPDIR first, as the library's own temporary files, then /tmp.
  int descriptor = makeUnnamedFile(std::getenv("TMPDIR"), file);
  if (descriptor < 0) descriptor = makeUnnamedFile("/tmp", file);
  if (descriptor < 0) return false;
  // Linux names every open descriptor under /proc/self/fd, where opening
  // reaches the file even with no name left in any folder; other systems
  // have /dev/fd.
  const char* const folder = access("/proc/self/fd", F_OK) == 0 ? "/proc/self/fd" : "/dev/fd";
  std::snprintf(file->name, sizeof file->name, "%s/%d", folder, descriptor);
  file->descriptor = descriptor;
  return true;
}

bool readScratchFile(ScratchFile* file, long long offset, char* bytes, std::size_t capacity,
                     std::size_t* length) {
  for (;;) {
    const ssize_t got = pread(file->descriptor, bytes, capacity, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    *length = static_cast<std::size_t>(got);
    return true;
  }
}

void closeScratchFile(ScratchFile* file) {
  if (file->descriptor >= 0) close(file->descriptor);
  file->descriptor = -1;
}

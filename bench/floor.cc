// The I/O floor of a conversion: the least a program must do to turn the
// four databases into a CSV file of the converter's size, written the way
// the converter writes it. It creates a new file beside OUTPUT (O_EXCL),
// reads every database completely through a 64 KiB buffer, writes exactly
// SIZE bytes to the new file through a 64 KiB buffer, then puts it in
// OUTPUT's place: the two names exchanged (renameat2 with RENAME_EXCHANGE)
// and the earlier file removed under the new file's name, or a plain rename
// where there is no earlier file or no exchange. What the converter spends
// beyond this program's time is its own work.
//
// Emptying OUTPUT and writing it again (O_TRUNC) would make ext4 allocate
// the file's blocks and start writing them out when it is closed, within
// the run: a floor a third slower than the converter's own way of writing.
//
//   floor OUTPUT SIZE DATABASE...
//
// The bytes written are the first 64 KiB read, cycled (a shorter input
// is written in as many whole copies as fit in the buffer): only their
// amount matters. Exits 0 on success, 1 with a message on standard error when a
// file cannot be created, read, written or put in place, leaving OUTPUT as
// it was and no new file; 2 on a bad command line.

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>  // renameat2 (glibc, with _GNU_SOURCE)
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

// Static, like the converter's buffers: touched only as far as used.
unsigned char readBuffer[kBufferBytes];
unsigned char writeBuffer[kBufferBytes];
char newPath[PATH_MAX];

// A decimal byte count; false on anything else or on overflow.
bool parseSize(const char* text, std::uint64_t* size) {
  if (*text == '\0') return false;
  std::uint64_t value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(*c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *size = value;
  return true;
}

void reportFailure(const char* what, const char* path) {
  std::fprintf(stderr, "floor: cannot %s %s: %s\n", what, path, std::strerror(errno));
}

// Reads the file at `path` to its end. The first bytes read overall fill
// `writeBuffer` up to `*collected`.
bool readWholeFile(const char* path, std::size_t* collected) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) {
    reportFailure("open", path);
    return false;
  }
  bool ok = true;
  for (;;) {
    const ssize_t count = read(fd, readBuffer, kBufferBytes);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      reportFailure("read", path);
      ok = false;
      break;
    }
    if (count == 0) break;
    const auto length = static_cast<std::size_t>(count);
    const std::size_t room = kBufferBytes - *collected;
    const std::size_t taken = length < room ? length : room;
    std::memcpy(writeBuffer + *collected, readBuffer, taken);
    *collected += taken;
  }
  close(fd);
  return ok;
}

// Repeats the first `collected` bytes over `writeBuffer` as many whole
// times as fit, and returns how many bytes that fills, so that writing
// the buffer again and again cycles the input. With nothing read the
// buffer stays zero bytes.
std::size_t cycleWriteBuffer(std::size_t collected) {
  if (collected == 0) return kBufferBytes;
  const std::size_t filled = kBufferBytes / collected * collected;
  for (std::size_t i = collected; i < filled; ++i) writeBuffer[i] = writeBuffer[i - collected];
  return filled;
}

bool writeFully(int fd, const unsigned char* bytes, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t count = write(fd, bytes + done, length - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) {
      errno = EIO;  // a write of nothing never ends on its own
      return false;
    }
    done += static_cast<std::size_t>(count);
  }
  return true;
}

// Writes `size` bytes, the first `filled` bytes of `writeBuffer` over and
// over.
bool writeOutput(int fd, std::uint64_t size, std::size_t filled) {
  std::uint64_t remaining = size;
  while (remaining > 0) {
    const std::size_t length = remaining < filled ? static_cast<std::size_t>(remaining) : filled;
    if (!writeFully(fd, writeBuffer, length)) return false;
    remaining -= length;
  }
  return true;
}

// The new file's path: OUTPUT's, with the process number and ".tmp"
// after it, so in OUTPUT's folder. False when that is too long.
bool nameNewFile(const char* outputPath) {
  const int length = std::snprintf(newPath, sizeof newPath, "%s.floor-%ld.tmp", outputPath,
                                   static_cast<long>(getpid()));
  return length > 0 && static_cast<std::size_t>(length) < sizeof newPath;
}

// Puts the new file in OUTPUT's place in one step, as the converter does.
bool replaceOutput(const char* outputPath) {
#ifdef RENAME_EXCHANGE
  if (renameat2(AT_FDCWD, newPath, AT_FDCWD, outputPath, RENAME_EXCHANGE) == 0) {
    if (unlink(newPath) == 0) return true;
    // OUTPUT was a folder: both names back as they were.
    const int error = errno;
    renameat2(AT_FDCWD, newPath, AT_FDCWD, outputPath, RENAME_EXCHANGE);
    errno = error;
    return false;
  }
#endif
  return rename(newPath, outputPath) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t size = 0;
  if (argc < 3 || !parseSize(argv[2], &size)) {
    std::fprintf(stderr, "usage: floor OUTPUT SIZE DATABASE...\n");
    return 2;
  }
  const char* outputPath = argv[1];
  if (!nameNewFile(outputPath)) {
    errno = ENAMETOOLONG;
    reportFailure("create a file beside", outputPath);
    return 1;
  }
  const int output = open(newPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (output < 0) {
    reportFailure("create", newPath);
    return 1;
  }
  std::size_t collected = 0;
  bool done = true;
  for (int i = 3; i < argc && done; ++i) done = readWholeFile(argv[i], &collected);
  if (done) {
    const std::size_t filled = cycleWriteBuffer(collected);
    done = writeOutput(output, size, filled);
    if (!done) reportFailure("write", newPath);
  }
  if (close(output) != 0 && done) {
    reportFailure("write", newPath);
    done = false;
  }
  if (done && !replaceOutput(outputPath)) {
    reportFailure("replace", outputPath);
    done = false;
  }
  if (!done) unlink(newPath);
  return done ? 0 : 1;
}

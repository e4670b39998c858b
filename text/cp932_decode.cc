// Decodes standard input as code page 932 and writes the UTF-8 to standard
// output, both binary: what text/cp932_decode_check.py compares with
// Python's own decoder.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "text/cp932.h"

int main() {
  std::string input;
  char block[64 * 1024];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, stdin)) > 0) input.append(block, got);
  if (std::ferror(stdin)) {
    std::perror("cp932_decode: reading standard input");
    return 1;
  }
  // Buffers of exactly the input's size and the room promised for it, with
  // no terminating zero behind them as a std::string has, so that
  // AddressSanitizer and valgrind see any access past either end.
  const std::unique_ptr<unsigned char[]> text(new unsigned char[input.size()]);
  std::memcpy(text.get(), input.data(), input.size());
  const std::unique_ptr<char[]> output(new char[kUtf8BytesPerCp932Byte * input.size()]);
  const std::size_t length = decodeCp932(text.get(), input.size(), output.get());
  if (std::fwrite(output.get(), 1, length, stdout) != length || std::fflush(stdout) != 0) {
    std::perror("cp932_decode: writing standard output");
    return 1;
  }
  return 0;
}

/*
 * Compares a counted name with a zero-terminated one, byte by byte, folding A-Z alone.
 */
#include "text/ascii_case.h"

namespace {

char asciiLower(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte;
}

}  // namespace

bool equalsIgnoringAsciiCase(const char* name, std::size_t length, const char* fixed) {
  for (std::size_t i = 0; i < length; ++i) {
    // The zero test comes first, so nothing past the end of `fixed` is read.
    if (fixed[i] == '\0' || asciiLower(name[i]) != asciiLower(fixed[i])) return false;
  }
  // `fixed` must end here too: "ab" does not match "abc".
  return fixed[length] == '\0';
}

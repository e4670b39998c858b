// Names compared as the program's fixed names are: the letter case of A-Z
// ignored, every other character exact, so that nothing but a letter of
// A-Z ever matches one in another case. For bytes (POSIX paths, Shift_JIS)
// and for UTF-16 (Windows paths) alike.

#ifndef TAVIK2CSV_TEXT_ASCII_CASE_H_
#define TAVIK2CSV_TEXT_ASCII_CASE_H_

#include <cstddef>
#include <string>
#include <type_traits>

// The lower-case form of an A-Z letter; every other character as it is,
// widened without sign so that no byte above 0x7F can equal a letter.
template <typename Char>
unsigned long asciiLower(Char character) {
  const auto code = static_cast<unsigned long>(static_cast<std::make_unsigned_t<Char>>(character));
  return code >= 'A' && code <= 'Z' ? code + 32 : code;
}

// Whether `name`'s first `length` characters spell `fixed`, ASCII text,
// ignoring the letter case of A-Z alone.
template <typename Char>
bool equalsIgnoringAsciiCase(const Char* name, std::size_t length, const char* fixed) {
  if (std::char_traits<char>::length(fixed) != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (asciiLower(name[i]) != asciiLower(fixed[i])) return false;
  }
  return true;
}

#endif  // TAVIK2CSV_TEXT_ASCII_CASE_H_

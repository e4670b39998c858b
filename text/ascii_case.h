// Names compared as the program's fixed names are: the letter case of A-Z
// ignored, every other byte exact, so that no byte of a double-byte
// character ever matches a letter.

#ifndef TAVIK2CSV_TEXT_ASCII_CASE_H_
#define TAVIK2CSV_TEXT_ASCII_CASE_H_

#include <cstddef>

// Whether `name`'s first `length` bytes spell `fixed`, ignoring the
// letter case of A-Z alone.
bool equalsIgnoringAsciiCase(const char* name, std::size_t length, const char* fixed);

#endif  // TAVIK2CSV_TEXT_ASCII_CASE_H_

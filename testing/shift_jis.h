// UTF-8 to Shift_JIS (code page 932), so that tests and the example
// generator can be written with readable Japanese text.

#ifndef TAVIK2CSV_TESTING_SHIFT_JIS_H_
#define TAVIK2CSV_TESTING_SHIFT_JIS_H_

#include <string>

// The code page 932 bytes of `utf8`. Aborts on text that has none, so a
// typo can never slip into a fixture unnoticed.
std::string sjis(const std::string& utf8);

#endif  // TAVIK2CSV_TESTING_SHIFT_JIS_H_

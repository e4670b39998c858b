/*
 * Converts a whole UTF-8 string to code page 932 in one iconv call, and ends the process with a
 * message when no converter exists or the conversion fails.
 */
#include "testing/shift_jis.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>

std::string sjis(const std::string& utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  // iconv_open's failure is the handle (iconv_t)-1.
  if (converter == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
    std::fprintf(stderr, "sjis: no UTF-8 to CP932 converter\n");
    std::abort();
  }
  std::string input = utf8;
  // A character takes at least one byte in UTF-8 and at most two in code page 932, so the result
  // fits.
  std::string output(input.size() * 2 + 1, '\0');
  char* in = input.data();
  std::size_t inLeft = input.size();
  char* out = output.data();
  std::size_t outLeft = output.size();
  if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
    std::fprintf(stderr, "sjis: cannot convert \"%s\"\n", utf8.c_str());
    std::abort();
  }
  iconv_close(converter);
  // iconv lowers outLeft by what it writes: three input bytes give room for 7, and a two-byte
  // result leaves 5, so the size becomes 2.
  output.resize(output.size() - outLeft);
  return output;
}

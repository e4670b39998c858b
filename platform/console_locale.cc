// The locale test of console.h: pure, so that it is built and tested on
// every system, though only POSIX consoles use it.

#include <cstring>

#include "platform/console.h"

namespace {

bool endsWith(const char* text, const char* end) {
  const std::size_t length = std::strlen(text);
  const std::size_t endLength = std::strlen(end);
  return length >= endLength && std::strcmp(text + length - endLength, end) == 0;
}

bool isSet(const char* variable) { return variable != nullptr && variable[0] != '\0'; }

}  // namespace

bool localeIsUtf8(const char* codeset, const char* lcAll, const char* lcCtype, const char* lang) {
  if (codeset != nullptr) return std::strcmp(codeset, "UTF-8") == 0;
  const char* name = isSet(lcAll) ? lcAll : isSet(lcCtype) ? lcCtype : isSet(lang) ? lang : "";
  return endsWith(name, ".UTF-8") || endsWith(name, ".utf8");
}

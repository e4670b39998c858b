#include "platform/command_line_split.h"

namespace {

bool isBlank(wchar_t character) { return character == L' ' || character == L'\t'; }

}  // namespace

int splitCommandLine(const wchar_t* line, wchar_t* buffer, std::size_t bufferCapacity,
                     const wchar_t** arguments, int argumentCapacity) {
  int count = 0;
  std::size_t length = 0;
  const wchar_t* at = line;
  while (true) {
    while (isBlank(*at)) ++at;
    if (*at == L'\0') return count;
    if (count == argumentCapacity) return -1;
    arguments[count++] = buffer + length;
    bool quoted = false;
    for (; *at != L'\0' && (quoted || !isBlank(*at)); ++at) {
      if (*at == L'"') {
        quoted = !quoted;
        continue;
      }
      if (length >= bufferCapacity - 1) return -1;
      buffer[length++] = *at;
    }
    if (length >= bufferCapacity) return -1;
    buffer[length++] = L'\0';
  }
}

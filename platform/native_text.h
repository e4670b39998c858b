// Text as this system's command line and file calls take it: bytes on
// POSIX, handed to the system as they are; UTF-16 on Windows, from the wide
// command line to every wide file call, so that no path ever passes
// through the ANSI code page (whose best-fit mapping turns "¥" into "\"
// and "𠮷" into "?").

#ifndef TAVIK2CSV_PLATFORM_NATIVE_TEXT_H_
#define TAVIK2CSV_PLATFORM_NATIVE_TEXT_H_

#include <cstddef>
#include <string>

#ifdef _WIN32
using NativeChar = wchar_t;
constexpr bool kNativeWindows = true;
#else
using NativeChar = char;
constexpr bool kNativeWindows = false;
#endif

// The length of `text`, up to its zero.
inline std::size_t nativeLength(const NativeChar* text) {
  return std::char_traits<NativeChar>::length(text);
}

// `ascii`, ASCII text, as native text in `out` of `capacity` characters.
// Returns false, with `out` empty, when it does not fit.
inline bool nativeFromAscii(const char* ascii, NativeChar* out, std::size_t capacity) {
  std::size_t length = 0;
  for (; length < capacity && ascii[length] != '\0'; ++length) {
    out[length] = static_cast<NativeChar>(ascii[length]);
  }
  if (length == capacity) {
    out[0] = 0;
    return false;
  }
  out[length] = 0;
  return true;
}

// Copies the `length` characters at `text` and a zero into `destination`
// of `capacity` characters. Returns false, copying nothing, when they do
// not fit.
inline bool copyNativeText(const NativeChar* text, std::size_t length, NativeChar* destination,
                           std::size_t capacity) {
  if (length >= capacity) return false;
  std::char_traits<NativeChar>::copy(destination, text, length);
  destination[length] = 0;
  return true;
}

// Whether `text` begins with `ascii`, ASCII text, exactly.
inline bool nativeStartsWith(const NativeChar* text, const char* ascii) {
  for (; *ascii != '\0'; ++text, ++ascii) {
    if (*text != static_cast<NativeChar>(*ascii)) return false;
  }
  return true;
}

#endif  // TAVIK2CSV_PLATFORM_NATIVE_TEXT_H_

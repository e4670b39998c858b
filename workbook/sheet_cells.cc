#include "workbook/sheet_cells.h"

#include <cstring>

#include "text/cp932.h"

namespace {

// The bytes that may call for an escape: the control characters but the
// line feed, and the underscore that may open one.
constexpr struct EscapeMarks : AsciiMarks {
  constexpr EscapeMarks() : AsciiMarks{{}, 0x6060606060606060u} {
    for (unsigned byte = 1; byte < 0x20; ++byte) bits[byte] = byte == '\n' ? 0 : 1;
    bits[static_cast<unsigned char>('_')] = 1;
  }
} kEscapeMarks;

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Whether `at` (with `left` bytes from there) begins "_xHHHH_".
bool opensEscape(const char* at, std::size_t left) {
  return left >= 7 && at[0] == '_' && at[1] == 'x' && isHexDigit(at[2]) && isHexDigit(at[3]) &&
         isHexDigit(at[4]) && isHexDigit(at[5]) && at[6] == '_';
}

char* writeEscape(char* out, unsigned value) {
  static const char kHex[] = "0123456789ABCDEF";
  *out++ = '_';
  *out++ = 'x';
  *out++ = '0';
  *out++ = '0';
  *out++ = kHex[(value >> 4) & 0xF];
  *out++ = kHex[value & 0xF];
  *out++ = '_';
  return out;
}

// Reads `digits` ASCII digits, or 1 to `digits` when `exact` is false;
// returns the position after them, or null.
const char* readNumber(const char* at, const char* end, int digits, bool exact, int* value) {
  int count = 0;
  *value = 0;
  while (at < end && count < digits && *at >= '0' && *at <= '9') {
    *value = *value * 10 + (*at - '0');
    ++at;
    ++count;
  }
  if (count == 0 || (exact && count != digits)) return nullptr;
  return at;
}

// Days since 1970/01/01 of a Gregorian date (the count of Howard
// Hinnant's days_from_civil).
std::int32_t daysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  const int era = year / 400;
  const int yearOfEra = year - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::size_t writeCellText(const char* text, std::size_t length, char* out) {
  if (length > kCellTextCapacity) length = kCellTextCapacity;
  // Most texts hold no control character and no underscore: decoded
  // straight into place. (The decoder notes only bytes that stand for
  // themselves, so a trail byte 0x5F is no underscore to it either.)
  unsigned noted = 0;
  const std::size_t direct = decodeCp932Noting(reinterpret_cast<const unsigned char*>(text), length,
                                               out, kEscapeMarks, &noted);
  if (noted == 0) {
    out[direct] = '\0';
    return direct;
  }
  char decoded[kUtf8BytesPerCp932Byte * kCellTextCapacity];
  std::memcpy(decoded, out, direct);
  const std::size_t decodedLength = direct;
  char* at = out;
  for (std::size_t i = 0; i < decodedLength; ++i) {
    const char c = decoded[i];
    const auto byte = static_cast<unsigned char>(c);
    // One test for the ordinary byte, which is most of them.
    if (byte > 0x5F || (byte > 0x1F && c != '_') || c == '\n' ||
        (c == '_' && !opensEscape(decoded + i, decodedLength - i))) {
      *at++ = c;
    } else {
      at = writeEscape(at, byte);
    }
  }
  *at = '\0';
  return static_cast<std::size_t>(at - out);
}

int cellTextWidth(const char* text, std::size_t length) {
  int widest = 0;
  int line = 0;
  for (std::size_t i = 0; i < length;) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      line = lead == '\n' ? 0 : line + 1;
      ++i;
    } else if (lead < 0xE0) {
      line += 2;
      i += 2;
    } else if (lead < 0xF0) {
      // U+FF61-U+FF9F, the half-width katakana: EF BD A1-BF, EF BE 80-9F.
      const bool halfWidth = lead == 0xEF && i + 2 < length &&
                             ((static_cast<unsigned char>(text[i + 1]) == 0xBD &&
                               static_cast<unsigned char>(text[i + 2]) >= 0xA1) ||
                              (static_cast<unsigned char>(text[i + 1]) == 0xBE &&
                               static_cast<unsigned char>(text[i + 2]) <= 0x9F));
      line += halfWidth ? 1 : 2;
      i += 3;
    } else {
      line += 2;
      i += 4;
    }
    if (line > widest) widest = line;
  }
  return widest;
}

std::int32_t sheetDayNumber(const char* text, std::size_t length) {
  const char* const end = text + length;
  int year = 0;
  int month = 0;
  int day = 0;
  const char* at = readNumber(text, end, 4, true, &year);
  if (at == nullptr || at == end || *at++ != '/') return 0;
  at = readNumber(at, end, 2, false, &month);
  if (at == nullptr || at == end || *at++ != '/') return 0;
  at = readNumber(at, end, 2, false, &day);
  if (at != end) return 0;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return 0;
  if (year < 1900 || (year == 1900 && month < 3)) return 0;
  // Spreadsheets count 1899/12/31 as day 0 and hold a 1900/02/29, so from
  // March 1900 on their day is one more than the days since 1899/12/31.
  return daysFromCivil(year, month, day) - daysFromCivil(1899, 12, 30);
}

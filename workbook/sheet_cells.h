// What the sheet's cells hold, worked out from the stored bytes without
// the workbook library: texts as the library is to write them, and dates
// as the day numbers of the sheet's calendar.

#ifndef TAVIK2CSV_WORKBOOK_SHEET_CELLS_H_
#define TAVIK2CSV_WORKBOOK_SHEET_CELLS_H_

#include <cstddef>
#include <cstdint>

// The most bytes one stored byte can take in a cell's text: a control
// character or an underscore opening an escape, written as "_xHHHH_".
constexpr std::size_t kCellBytesPerStoredByte = 7;
constexpr std::size_t kCellTextCapacity = 255;

// The cell text of the `length` bytes at `text`: decoded as code page 932
// exactly as the UTF-8 CSV decodes them (text/cp932.h), then written in the
// workbook's own escapes, since XML cannot carry the control characters
// and a reader turns every "_xHHHH_" back into its character:
//
//   a line feed                 kept: a line break in the cell
//   U+0001-U+001F but LF        "_xHHHH_" (a CR and a tab too: XML readers
//                               turn a CR into LF, and sheets drop tabs)
//   "_" opening "_xHHHH_"       "_x005F_", so that the text reads back as
//                               typed (hex digits of either case)
//
// At most kCellTextCapacity bytes are read (a stored text has 99 at
// most). Writes at `out`, which has room for kCellBytesPerStoredByte * length + 1
// bytes, and ends the text with a zero byte, which the library needs.
// Returns the length, the zero byte not counted.
std::size_t writeCellText(const char* text, std::size_t length, char* out);

// How wide the text written by writeCellText shows, in the sheet's
// column units: its longest line, a character of the ASCII range or a
// half-width katakana counting as one, any other as two.
int cellTextWidth(const char* text, std::size_t length);

// The day number (1 = 1900/01/01, as spreadsheets count, with their
// 1900/02/29 that never was) of a date stored as year/month/day: four
// ASCII digits, "/", one or two digits, "/", one or two digits, and
// nothing else; a valid day of the Gregorian calendar from 1900/03/01,
// the first day every spreadsheet counts alike, to 9999/12/31. Returns 0
// for anything else, which the sheet keeps as text.
std::int32_t sheetDayNumber(const char* text, std::size_t length);

#endif  // TAVIK2CSV_WORKBOOK_SHEET_CELLS_H_

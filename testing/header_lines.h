// The CSV file's header line in both forms, as the tests expect it. The
// column titles are written here once, as readable UTF-8, apart from the
// program's own header (messages/), so that a wrong header in the program
// fails the tests.

#ifndef TAVIK2CSV_TESTING_HEADER_LINES_H_
#define TAVIK2CSV_TESTING_HEADER_LINES_H_

#include <string>

// The Shift_JIS file's first line: the titles in code page 932, then CR LF.
const std::string& sjisHeaderLine();

// The UTF-8 file's first line: the byte-order mark, the titles, CR LF.
const std::string& utf8HeaderLine();

#endif  // TAVIK2CSV_TESTING_HEADER_LINES_H_

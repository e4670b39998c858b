// The two formats of the CSV file. Both have the same header, the same rows
// in the same order and the same content:
//
//   header  分類,手段,日付,出発地,到着地,費用,支払方法,所要時間,備考,往復,清算済
//   row     category,means, date, departure, arrival, cost, payment,
//           duration, remarks, roundTrip, settled
//
// A key without a name is written as "-----"; numbers are signed decimals.
// Lines end with CR LF.
//
// classic (Shift_JIS, the default): no byte-order mark; column 1 has no
// separator, column 2 a bare ",", every later column ", " (the header has
// bare commas). Texts and names are copied byte for byte, except that every
// line feed becomes CR LF; a carriage return alone stays as it is. Nothing
// is quoted.
//
// UTF-8: a byte-order mark (EF BB BF), then every column after a bare ",".
// Texts and names are decoded as code page 932. A field holding a comma, a
// double quote, a CR or an LF is put in double quotes, each double quote
// inside doubled; its line breaks stay as stored.

#ifndef TAVIK2CSV_CSVEXPORT_CSV_FORMAT_H_
#define TAVIK2CSV_CSVEXPORT_CSV_FORMAT_H_

// The Excel workbook (-f:xlsx, workbook/workbook_writer.h) is a format of
// the same rows in typed cells; builds without its library have the two
// CSV formats alone.
enum class CsvFormat { shiftJis, utf8, workbook };

#endif  // TAVIK2CSV_CSVEXPORT_CSV_FORMAT_H_

// The formats the program writes, each described once in the table of
// output_formats.cc: its name, which is also its -f: word, the file it
// writes when -o: names none, its lines of --help, its messages and its
// writer. The command line, the usage, the web page and the fuzz check
// take the list from there.
//
// The two CSV formats have the same header, the same rows in the same
// order and the same content:
//
//   header  分類,手段,日付,出発地,到着地,費用,支払方法,所要時間,備考,往復,清算済
//   row     category,means, date, departure, arrival, cost, payment,
//           duration, remarks, roundTrip, settled
//
// A key without a name is written as "-----"; numbers are signed decimals.
// Lines end with CR LF.
//
// sjis (Shift_JIS, the default): no byte-order mark; column 1 has no
// separator, column 2 a bare ",", every later column ", " (the header has
// bare commas). Texts and names are copied byte for byte, except that every
// line feed becomes CR LF; a carriage return alone stays as it is. Nothing
// is quoted.
//
// utf8: a byte-order mark (EF BB BF), then every column after a bare ",".
// Texts and names are decoded as code page 932. A field holding a comma, a
// double quote, a CR or an LF is put in double quotes, each double quote
// inside doubled; its line breaks stay as stored.
//
// xlsx: the same rows in an Excel workbook's typed cells
// (workbook/workbook_writer.h), in builds that have its library.

#ifndef TAVIK2CSV_CSVEXPORT_OUTPUT_FORMAT_H_
#define TAVIK2CSV_CSVEXPORT_OUTPUT_FORMAT_H_

enum class OutputFormat { sjis, utf8, xlsx };

#endif  // TAVIK2CSV_CSVEXPORT_OUTPUT_FORMAT_H_

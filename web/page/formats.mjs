// The formats the page offers (the radio buttons' values, as the program
// takes them after -f:): the file Save delivers and how the result is shown.
// "classic" splits the file as Excel does on a double-click; "standard"
// reads it as a standard CSV file; "workbook" shows the workbook's cells,
// which hold what the UTF-8 file's fields hold.
export const FORMATS = new Map([
  ["xlsx", { fileName: "Tavik.xlsx",
             type: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
             table: "workbook" }],
  ["sjis", { fileName: "Tavik.csv", type: "text/csv", table: "classic" }],
  ["utf8", { fileName: "Tavik.csv", type: "text/csv", table: "standard" }],
]);

// The formats the page offers. Which ones, and the file each writes, come
// from the program (its list of formats, read once it has started); the
// page adds how it shows each one it knows, by its name: the type Save
// delivers, and the table. "classic" splits the file as Excel does on a
// double-click; "standard" reads it as a standard CSV file; "workbook"
// shows the workbook's cells, which hold what the UTF-8 file's fields hold.
export const FORMAT_VIEWS = new Map([
  ["xlsx", { type: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
             table: "workbook" }],
  ["sjis", { type: "text/csv", table: "classic" }],
  ["utf8", { type: "text/csv", table: "standard" }],
]);

// The formats to offer, by name in the program's order, from the
// program's list ([{ name, fileName }]): those the page knows how to show,
// each with its view. `unknown` lists the names it does not.
export function offeredFormats(programFormats, views = FORMAT_VIEWS) {
  const offered = new Map();
  const unknown = [];
  for (const { name, fileName } of programFormats) {
    const view = views.get(name);
    if (view === undefined) unknown.push(name);
    else offered.set(name, { fileName, ...view });
  }
  return { offered, unknown };
}

// The program's list of formats, through its exported calls.
export function programFormats(program) {
  const formats = [];
  const count = program._tavik2csvFormatCount();
  for (let i = 0; i < count; ++i) {
    formats.push({ name: program.ccall("tavik2csvFormatName", "string", ["number"], [i]),
                   fileName: program.ccall("tavik2csvFormatFile", "string", ["number"], [i]) });
  }
  return formats;
}

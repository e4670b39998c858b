// What the browser tests and the benchmark compare the page with: the
// native program's runs, a spreadsheet's reading of its CSV files, and small
// Palm databases written on the spot.

import { spawnSync } from "node:child_process";
import fs from "node:fs";

export const DATABASE_NAMES = ["TavikWay.PDB", "TavikPay.PDB", "TavikCat.PDB", "TavikDB.PDB"];

const sjis = new TextDecoder("shift_jis");

// Runs the native program over `folder` in `format`, writing `output`.
// Returns whether it succeeded, its message and the CSV file's bytes.
export function runNative(program, folder, format, output) {
  const run = spawnSync(program, [`-i:${folder}`, `-o:${output}`, `-f:${format}`]);
  if (run.error) throw new Error(`cannot run ${program}: ${run.error.message}`);
  return {
    ok: run.status === 0,
    message: sjis.decode(run.stdout).replace(/\r\n$/, ""),
    csv: fs.existsSync(output) ? fs.readFileSync(output) : Buffer.alloc(0),
  };
}

// Writes the largest set the program accepts into `folder`.
export function makeLargestSet(makeExamples, folder) {
  const made = spawnSync(makeExamples, ["--largest", folder]);
  if (made.status !== 0) throw new Error(`make_examples --largest failed: ${made.stderr}`);
}

// The rows a spreadsheet shows for a native CSV file: a UTF-8 file (it
// starts with a byte-order mark) read as a standard CSV file, the classic
// file, which quotes nothing, split at each CR LF and comma.
export function expectedTable(csv) {
  if (csv[0] === 0xef && csv[1] === 0xbb && csv[2] === 0xbf) {
    const text = csv.subarray(3).toString("utf8");
    const rows = [];
    let row = [];
    const field = /(?:"((?:[^"]|"")*)"|([^,"\r\n]*))(,|\r\n|\n|$)/y;
    while (field.lastIndex < text.length) {
      const start = field.lastIndex;
      const match = field.exec(text);
      if (match === null || field.lastIndex === start) throw new Error("malformed UTF-8 CSV");
      row.push(match[1] !== undefined ? match[1].replaceAll('""', '"') : match[2]);
      if (match[3] !== ",") {
        rows.push(row);
        row = [];
      }
    }
    return { source: "utf8", rows };
  }
  const lines = sjis.decode(csv).split("\r\n");
  if (lines.at(-1) === "") lines.pop();
  return { source: "sjis", rows: lines.map((line) => line.split(",")) };
}

// A list database (means, payments or categories): a 78-byte header whose
// bytes 76-77 hold the record count, the record list, then each entry as
// four unused bytes, its key and its name (ASCII here) with a zero byte.
export function pdbFile(entries) {
  const records = entries.map(([key, name]) => {
    const record = Buffer.alloc(8 + name.length + 1);
    record.writeInt32BE(key, 4);
    record.write(name, 8, "latin1");
    return record;
  });
  const header = Buffer.alloc(78 + 8 * records.length);
  header.writeUInt16BE(records.length, 76);
  let offset = header.length;
  records.forEach((record, i) => {
    header.writeUInt32BE(offset, 78 + 8 * i);
    offset += record.length;
  });
  return Buffer.concat([header, ...records]);
}

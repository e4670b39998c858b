// The table drawn from the program's output, against what a spreadsheet
// makes of the same bytes.

import assert from "node:assert/strict";
import { test } from "node:test";

import { classicLines, classicRows, parseStandardCsv, shiftJisWidth, tableFor, tripSplits } from "./csv_tables.mjs";

const bytes = (text) => new TextEncoder().encode(text);
// Shift_JIS for 東京 (a full-width pair whose second byte is 0x5C, the
// backslash) and ｶ (half-width katakana, one byte).
const TOKYO = [0x93, 0x8c, 0x8b, 0x9e];
const TABLE = [0x95, 0x5c];  // 表
const KA = [0xb6];

test("a standard CSV file's rows: quotes, doubled quotes, CR LF, LF, a line break inside a field", () => {
  const cases = [
    ["a,b\r\nc,d\r\n", [["a", "b"], ["c", "d"]]],
    ["a,b\nc,d", [["a", "b"], ["c", "d"]]],
    ['"x, y","say ""hi"""\r\n', [["x, y", 'say "hi"']]],
    ['"one\r\ntwo",3\r\n', [["one\r\ntwo", "3"]]],
    ["a,,\r\n", [["a", "", ""]]],
    ['"open', [["open"]]],
  ];
  for (const [text, rows] of cases) assert.deepEqual(parseStandardCsv(text), rows, JSON.stringify(text));
});

test("the classic file is split at CR LF only, never inside a Shift_JIS character", () => {
  const file = Uint8Array.from([...bytes("a,b\r\n"), ...TABLE, 0x0d, ...bytes("x\ny\r\nlast")]);
  const bounds = classicLines(file);
  const lines = [];
  for (let i = 0; i < bounds.length; i += 2) lines.push(Array.from(file.subarray(bounds[i], bounds[i + 1])));
  assert.deepEqual(lines, [Array.from(bytes("a,b")), [...TABLE, 0x0d, ...bytes("x\ny")], Array.from(bytes("last"))]);
  const rows = classicRows(Uint8Array.from([...bytes("h1,h2\r\n"), ...TOKYO, 0x2c, ...TABLE, 0x2c, ...bytes("x\r\n")]));
  assert.equal(rows.count, 2);
  assert.deepEqual(rows.cells(1), ["東京", "表", "x"]);
  assert.equal(rows.widths.length, 3);
});

test("a Shift_JIS text's width: a full-width character one em, any other byte a half-width one", () => {
  const text = Uint8Array.from([...TOKYO, ...KA, ...bytes("12"), ...TABLE]);
  assert.ok(Math.abs(shiftJisWidth(text, 0, text.length) - (3 + 3 * 0.6)) < 1e-9);
});

test("which trips split in the classic file, told from the UTF-8 one", () => {
  const utf8 = bytes('\ufeffh1,h2\r\nplain,1\r\n"a, comma",2\r\n"two\r\nlines\r\nmore",3\r\n"say ""x""",4\r\n');
  assert.deepEqual(tripSplits(utf8), { trips: 4, splits: [false, true, true, false], lineFeeds: [0, 0, 2, 0] });
  assert.deepEqual(tripSplits(bytes("\ufeffh1,h2\r\n")), { trips: 0, splits: [], lineFeeds: [] });
});

test("the classic table marks the rows of the trips that split, as many rows as the trip takes", () => {
  const utf8 = bytes('\ufeffh\r\nx\r\n"a\r\nb"\r\ny\r\n');
  const classic = bytes("h\r\nx\r\na\r\nb\r\ny\r\n");
  const table = tableFor("sjis", classic, utf8);
  assert.equal(table.trips, 3);
  assert.equal(table.splitTrips, 1);
  assert.deepEqual(Array.from(table.marks), [0, 0, 1, 1, 0]);
  const standard = tableFor("utf8", utf8, null);
  assert.equal(standard.trips, 3);
  assert.equal(standard.marks, null);
  assert.deepEqual(standard.rows.cells(2), ["a\r\nb"]);
});

test("the workbook's table is the UTF-8 file's, whatever the workbook's own bytes", () => {
  const utf8 = bytes('\ufeffh\r\nx\r\n"a\r\nb"\r\n');
  const workbook = tableFor("xlsx", bytes("PK\u0003\u0004 not a CSV file"), utf8);
  const standard = tableFor("utf8", utf8, null);
  assert.equal(workbook.source, "utf8");
  assert.equal(workbook.trips, 2);
  assert.deepEqual(workbook.rows.cells(2), standard.rows.cells(2));
});

// The trips' table from the program's output: a standard CSV file as a
// spreadsheet reads it, the classic one as Excel splits it on a
// double-click.

import { FORMAT_VIEWS } from "./formats.mjs";

// Rows of a standard CSV file: quoted fields, doubled quotes, CR LF or LF.
export function parseStandardCsv(text) {
  const rows = [];
  const length = text.length;
  let i = 0;
  while (i < length) {
    const row = [];
    for (;;) {
      let field;
      if (text.charCodeAt(i) === 34) {  // a quoted field
        field = "";
        let from = i + 1;
        for (;;) {
          const quote = text.indexOf('"', from);
          if (quote < 0) {
            field += text.slice(from);
            i = length;
            break;
          }
          if (text.charCodeAt(quote + 1) === 34) {
            field += text.slice(from, quote + 1);
            from = quote + 2;
          } else {
            field += text.slice(from, quote);
            i = quote + 1;
            break;
          }
        }
      } else {
        let end = i;
        while (end < length) {
          const c = text.charCodeAt(end);
          if (c === 44 || c === 10 || c === 13) break;
          ++end;
        }
        field = text.slice(i, end);
        i = end;
      }
      row.push(field);
      const c = text.charCodeAt(i);
      if (c === 44) {
        ++i;
        continue;
      }
      if (c === 13 && text.charCodeAt(i + 1) === 10) i += 2;
      else if (c === 10 || c === 13) i += 1;
      break;
    }
    rows.push(row);
  }
  return rows;
}

// What the classic file does to each trip, told from the UTF-8 file's
// bytes: there a field holding a comma, a CR or an LF is quoted, and none
// other holds one. Returns the number of trips and, per trip, whether one
// of its fields holds such a character (it splits in the classic file) and
// how many line feeds its fields hold (each starts a line there).
export function tripSplits(bytes) {
  const splits = [];
  const lineFeeds = [];
  let quoted = false;
  let splitting = false;
  let feeds = 0;
  let i = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
  for (; i < bytes.length; ++i) {
    const c = bytes[i];
    if (quoted) {
      if (c === 0x22) {
        if (bytes[i + 1] === 0x22) ++i;
        else quoted = false;
      } else if (c === 0x2c || c === 0x0d || c === 0x0a) {
        splitting = true;
        if (c === 0x0a) ++feeds;
      }
    } else if (c === 0x22) {
      quoted = true;
    } else if (c === 0x0a) {
      splits.push(splitting);
      lineFeeds.push(feeds);
      splitting = false;
      feeds = 0;
    }
  }
  // The header is no trip.
  return { trips: Math.max(splits.length - 1, 0), splits: splits.slice(1), lineFeeds: lineFeeds.slice(1) };
}

// The classic file as a spreadsheet opening it by double-click splits it,
// since it quotes nothing: a row per CR LF, a cell per comma. Neither byte
// occurs inside a Shift_JIS character (a second byte is 0x40 or more), so
// the file is split as bytes, and a cell is decoded only when its row is
// drawn. Returns the rows' starts and ends, two numbers a row.
export function classicLines(bytes) {
  const bounds = [];
  let start = 0;
  for (;;) {
    let at = bytes.indexOf(13, start);
    while (at >= 0 && bytes[at + 1] !== 10) at = bytes.indexOf(13, at + 1);
    if (at < 0) {
      if (start < bytes.length) bounds.push(start, bytes.length);
      return bounds;
    }
    bounds.push(start, at);
    start = at + 2;
  }
}

// Calls `each(column, from, to)` for every cell of the row at `start`-`end`.
export function forEachClassicCell(bytes, start, end, each) {
  let from = start;
  for (let column = 0; ; ++column) {
    const comma = bytes.indexOf(44, from);
    if (comma < 0 || comma >= end) {
      each(column, from, end);
      return column + 1;
    }
    each(column, from, comma);
    from = comma + 1;
  }
}

const shiftJisDecoder = new TextDecoder("shift_jis");

// Widths in em, roughly, of the table's font: a full-width character takes
// one, a half-width one (ASCII, half-width katakana) a little over half.
const FULL_WIDTH_EM = 1;

const HALF_WIDTH_EM = 0.6;

// The width of the Shift_JIS text at `from`-`to`: a lead byte (0x81-0x9F,
// 0xE0-0xFC) starts a full-width character of two bytes; any other byte is
// a half-width character.
export function shiftJisWidth(bytes, from, to) {
  let width = 0;
  for (let i = from; i < to; ++i) {
    const b = bytes[i];
    if ((b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc)) {
      width += FULL_WIDTH_EM;
      ++i;
    } else {
      width += HALF_WIDTH_EM;
    }
  }
  return width;
}

// The table's rows, header first, each drawn through `cells(index)`, and
// each column's width in em (see shiftJisWidth).
export function classicRows(bytes) {
  const bounds = classicLines(bytes);
  const count = bounds.length / 2;
  const widths = [];
  for (let row = 0; row < count; ++row) {
    forEachClassicCell(bytes, bounds[2 * row], bounds[2 * row + 1], (column, from, to) => {
      // A text is never wider than a full-width character a byte.
      if (widths[column] >= to - from) return;
      const width = shiftJisWidth(bytes, from, to);
      if (!(widths[column] >= width)) widths[column] = width;
    });
  }
  return {
    count,
    widths,
    cells(index) {
      const cells = [];
      forEachClassicCell(bytes, bounds[2 * index], bounds[2 * index + 1], (column, from, to) => {
        cells.push(shiftJisDecoder.decode(bytes.subarray(from, to)));
      });
      return cells;
    },
  };
}

// A text's width in em, roughly, as for the classic rows.
export function textWidth(text) {
  let width = 0;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    width += c < 0x1100 || (c >= 0xff61 && c <= 0xff9f) ? HALF_WIDTH_EM : FULL_WIDTH_EM;
  }
  return width;
}

export function standardRows(rows) {
  const widths = [];
  for (const row of rows) {
    for (let i = 0; i < row.length; ++i) {
      // A text is never wider than a full-width character a character.
      if (widths[i] >= row[i].length * FULL_WIDTH_EM) continue;
      const width = textWidth(row[i]);
      if (!(widths[i] >= width)) widths[i] = width;
    }
  }
  return { count: rows.length, widths, cells: (index) => rows[index] };
}

export function withoutByteOrderMark(text) {
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

// Marks the classic file's rows that belong to a trip which splits: a trip
// takes one line and one more per line feed in its texts (each is written
// as CR LF).
export function splitRowsOfClassic(trips, lineCount) {
  const marks = new Uint8Array(lineCount);
  let line = 1;  // after the header
  for (let trip = 0; trip < trips.trips; ++trip) {
    const lines = 1 + trips.lineFeeds[trip];
    if (trips.splits[trip]) marks.fill(1, line, Math.min(line + lines, lineCount));
    line += lines;
  }
  return line === lineCount ? marks : new Uint8Array(lineCount);
}

// The table to show for a run: the standard file as it is, or the classic
// file as a spreadsheet will split it, with the trips that split, told from
// a UTF-8 run's file (`utf8Csv`, made only for the classic table).
export function tableFor(format, csv, utf8Csv) {
  if (FORMAT_VIEWS.get(format).table === "workbook") return tableFor("utf8", utf8Csv, null);
  if (FORMAT_VIEWS.get(format).table === "standard") {
    const rows = parseStandardCsv(withoutByteOrderMark(new TextDecoder("utf-8").decode(csv)));
    return { source: format, rows: standardRows(rows), trips: Math.max(rows.length - 1, 0), splitTrips: 0,
             marks: null };
  }
  const rows = classicRows(csv);
  const trips = tripSplits(utf8Csv);
  const splitTrips = trips.splits.filter(Boolean).length;
  return { source: format, rows, trips: trips.trips, splitTrips,
           marks: splitTrips > 0 ? splitRowsOfClassic(trips, rows.count) : null };
}

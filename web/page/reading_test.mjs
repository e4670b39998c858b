// How much of a large database the page reads: never less than the program
// looks at.

import assert from "node:assert/strict";
import { test } from "node:test";

import { neededLength, readDatabase } from "./reading.mjs";

const LAYOUT = { listStart: 78, entrySize: 8, readBound: 100 };

// A database's first bytes: the record count, then the records' offsets.
function head(offsets, count = offsets.length) {
  const bytes = new Uint8Array(LAYOUT.listStart + LAYOUT.entrySize * offsets.length);
  const view = new DataView(bytes.buffer);
  view.setUint16(LAYOUT.listStart - 2, count);
  offsets.forEach((offset, i) => view.setInt32(LAYOUT.listStart + i * LAYOUT.entrySize, offset));
  return bytes;
}

test("the length needed: the record list, and each record's read bound up to the first outside the file", () => {
  const size = 10000;
  const cases = [
    // what, the head, the record limit, the length needed
    ["too short for a record list", new Uint8Array(50), 10, 50],
    ["more records than the limit", head([100], 11), 10, LAYOUT.listStart],
    ["a record list longer than the file", head([], 2000), 3000, size],
    ["no records", head([]), 10, LAYOUT.listStart],
    ["the farthest record's bound", head([200, 5000, 300]), 10, 5100],
    ["a bound cut at the file's end", head([9950]), 10, size],
    ["records after one outside the file do not count", head([200, 20000, 9000]), 10, 300],
    ["a negative offset stops too", head([200, -1, 9000]), 10, 300],
  ];
  for (const [what, bytes, limit, expected] of cases) {
    assert.equal(neededLength(bytes, size, limit, LAYOUT), expected, what);
  }
});

test("a large file is read only as far as needed; a small one whole", async () => {
  const reads = [];
  // A file-like object that records what is read of it.
  const file = (bytes, size = bytes.length) => ({
    size,
    slice: (from, to) => file(bytes.subarray(from, to), Math.min(to, size) - from),
    arrayBuffer: async () => {
      reads.push(bytes.length);
      return bytes.slice().buffer;
    },
  });
  const big = new Uint8Array(2 * 1024 * 1024);
  big.set(head([200]));
  const read = await readDatabase(file(big), 10, LAYOUT);
  assert.equal(read.length, 300);
  assert.ok(reads.every((length) => length <= LAYOUT.listStart + 10 * LAYOUT.entrySize + 300), `read ${reads}`);
  const small = new Uint8Array(1000);
  assert.equal((await readDatabase(file(small), 10, LAYOUT)).length, 1000);
});

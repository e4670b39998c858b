// Which formats the page offers: the program's, in its order, that the
// page knows how to show.

import assert from "node:assert/strict";
import { test } from "node:test";

import { FORMAT_VIEWS, offeredFormats } from "./formats.mjs";

test("the program's formats are offered in its order, with its file names and the page's views", () => {
  const { offered, unknown } = offeredFormats([
    { name: "utf8", fileName: "Tavik.csv" },
    { name: "ods", fileName: "Tavik.ods" },
    { name: "sjis", fileName: "Trips.csv" },
  ]);
  assert.deepEqual([...offered.keys()], ["utf8", "sjis"]);
  assert.deepEqual(offered.get("sjis"), { fileName: "Trips.csv", ...FORMAT_VIEWS.get("sjis") });
  assert.deepEqual(unknown, ["ods"]);
});

test("a program without the workbook offers no workbook", () => {
  const { offered } = offeredFormats([{ name: "sjis", fileName: "Tavik.csv" },
                                      { name: "utf8", fileName: "Tavik.csv" }]);
  assert.equal(offered.has("xlsx"), false);
});

// What the page says of the databases chosen.

import assert from "node:assert/strict";
import { test } from "node:test";

import { clashState, databaseState, pickSummary } from "./database_words.mjs";

const file = (shown, size, modified, hasFolder = shown.includes("/")) =>
  ({ name: shown.split("/").at(-1), shown, size, modified, hasFolder });

test("a clash names every file, says when the browser gave no folder, and names the newer one", () => {
  const older = new Date(2026, 0, 2, 3, 4).getTime();
  const newer = new Date(2026, 5, 7, 8, 9).getTime();
  const same = clashState([file("TavikDB.PDB", 1234, older), file("TavikDB.PDB", 99, newer)]);
  assert.match(same.en, /^2 files of the same name: TavikDB\.PDB \(1,234 bytes, 2026-01-02 03:04\), TavikDB\.PDB \(99 bytes, 2026-06-07 08:09\)\./);
  assert.match(same.en, /does not tell which folder/);
  assert.match(same.en, /newer one \(of 2026-06-07 08:09\)/);
  assert.match(same.ja, /同じ名前のファイルが 2 つ/);
  const cased = clashState([file("B/tavikdb.pdb", 5, older), file("B/TAVIKDB.PDB", 5, older)]);
  assert.match(cased.en, /^B\/tavikdb\.pdb \(5 bytes, .*\), B\/TAVIKDB\.PDB .* differ only in letter case/);
  assert.doesNotMatch(cased.en, /does not tell|newer/);
});

test("a database's line: missing, clashing, unreadable, refused, empty, found, in that order of weight", () => {
  const one = (size) => ({ found: [file("TavikDB.PDB", size, 0)], unreadable: false });
  const refusal = { ja: "レコードが多すぎます", en: "holds too many records" };
  assert.equal(databaseState(undefined, undefined).state, "missing");
  assert.equal(databaseState({ found: [file("a", 1, 0), file("b", 1, 0)], unreadable: false }, refusal).state, "duplicate");
  assert.equal(databaseState({ ...one(5), unreadable: true }, refusal).state, "unreadable");
  assert.deepEqual(databaseState(one(5), refusal), { state: "refused", ja: "✗ レコードが多すぎます", en: "holds too many records" });
  assert.equal(databaseState(one(0), undefined).state, "empty");
  assert.equal(databaseState(one(5), undefined).state, "found");
});

test("the pick's line counts what is found and names what is missing or not usable, or says where to look", () => {
  const found = { found: [file("x", 5, 0)], unreadable: false };
  const selection = new Map([["TavikWay.PDB", found], ["TavikPay.PDB", found], ["TavikDB.PDB", { ...found, unreadable: true }]]);
  const pick = { places: [], folderPicked: true };
  assert.deepEqual(pickSummary(selection, new Map(), pick),
                   { found: 2, ja: "2 つ見つかりました。ありません: TavikCat.PDB。使えません: TavikDB.PDB（下の一覧を見てください）。",
                     en: "2 of 4 found. Missing: TavikCat.PDB. Not usable: TavikDB.PDB (see the list below)." });
  const all = new Map(["TavikWay.PDB", "TavikPay.PDB", "TavikCat.PDB", "TavikDB.PDB"].map((name) => [name, found]));
  assert.equal(pickSummary(all, new Map(), pick).en, "4 found.");
  assert.equal(pickSummary(all, new Map([["TavikDB.PDB", { ja: "x", en: "x" }]]), pick).found, 3);
  const none = pickSummary(new Map(), new Map(), pick);
  assert.equal(none.found, "none");
  assert.match(none.en, /Choose the Backup folder/);
  assert.match(pickSummary(new Map(), new Map(), { places: [], folderPicked: false }).en, /None of the files chosen/);
});

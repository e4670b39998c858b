// Which files a pick's databases come from: names, folders, clashes.

import assert from "node:assert/strict";
import { test } from "node:test";

import { candidate, candidatesFromFolderInput, choosePlace, matchDatabases, withCopiesNamed } from "./databases.mjs";

// A file a pick offers, `path` from the picked folder ("Backup/TavikDB.PDB").
function offered(path, root = "") {
  const parts = path.split("/");
  return candidate(parts.at(-1), parts.slice(0, -1).join("/"), parts.length - 1, root,
                   { size: 1, lastModified: 0 }, null);
}

const FOUR = ["TavikWay.PDB", "TavikPay.PDB", "TavikCat.PDB", "TavikDB.PDB"];

test("a database's file: the exact name wins, else one differing only in ASCII letter case, else all such", () => {
  const cases = [
    // the files offered, the names of those matched for TavikDB.PDB
    [["TavikDB.PDB", "tavikdb.pdb"], ["TavikDB.PDB"]],
    [["tavikdb.pdb"], ["tavikdb.pdb"]],
    [["tavikdb.pdb", "TAVIKDB.PDB"], ["tavikdb.pdb", "TAVIKDB.PDB"]],
    // two of the exact name, as two files picked from a search
    [["TavikDB.PDB", "TavikDB.PDB"], ["TavikDB.PDB", "TavikDB.PDB"]],
    [["Tavi\u212aDB.PDB", "TavıkDB.PDB", "TavikDB.PDB.bak", " TavikDB.PDB"], []],
  ];
  for (const [names, expected] of cases) {
    const matched = matchDatabases(names.map((name) => offered(name))).get("TavikDB.PDB");
    assert.deepEqual(matched.map((file) => file.name), expected, names.join(", "));
  }
});

test("a folder's databases: its own, else its one subfolder up to two levels down that holds any", () => {
  const cases = [
    // the files under the picked folder "Palm", the candidates used, the place named, the places listed
    [["TavikDB.PDB", "Backup/TavikWay.PDB"], ["TavikDB.PDB"], null, []],
    [["notes.txt", "Backup/TavikDB.PDB"], ["Backup/TavikDB.PDB"], "Palm/Backup", []],
    [["Alice/Backup/TavikDB.PDB", "Alice/Backup/TavikPay.PDB"], ["Alice/Backup/TavikDB.PDB", "Alice/Backup/TavikPay.PDB"],
     "Palm/Alice/Backup", []],
    [["Alice/Backup/TavikDB.PDB", "Bob/Backup/TavikDB.PDB"], [], null, ["Palm/Alice/Backup", "Palm/Bob/Backup"]],
    [["notes.txt"], [], null, []],
  ];
  for (const [paths, used, name, places] of cases) {
    const place = choosePlace([{ root: "Palm", candidates: paths.map((path) => offered(path, "Palm")) }]);
    assert.deepEqual(place.candidates.map((file) => file.shown.slice("Palm/".length)), used, paths.join(", "));
    assert.equal(place.name, name, paths.join(", "));
    assert.deepEqual(place.places, places, paths.join(", "));
  }
});

test("folders dropped together: the one holding databases is used and named; two are both named, by order when alike", () => {
  const source = (root, paths) => ({ root, candidates: paths.map((path) => offered(path, root)) });
  const one = choosePlace([source("Alice", ["notes.txt"]), source("Bob", FOUR)]);
  assert.equal(one.name, "Bob");
  assert.equal(one.candidates.length, 4);
  const two = choosePlace([source("Backup", FOUR), source("Backup", FOUR)]);
  assert.deepEqual(two.candidates, []);
  assert.deepEqual(two.places, ["Backup [1]", "Backup [2]"]);
  assert.equal(two.subfolders, false);
  // Loose files dropped with a folder are named by their databases.
  const loose = choosePlace([source("Backup", FOUR), source("", ["TavikWay.PDB", "notes.txt", "TavikDB.PDB"])]);
  assert.deepEqual(loose.places, ["Backup", "TavikWay.PDB + TavikDB.PDB"]);
});

test("a browser's NAME (1) copy counts as NAME only next to NAME", () => {
  const database = (name) => name.toLowerCase().startsWith("tavik");
  assert.deepEqual(withCopiesNamed(["TavikDB.PDB", "TavikDB (1).PDB"], database), ["TavikDB.PDB", "TavikDB.PDB"]);
  assert.deepEqual(withCopiesNamed(["tavikdb.pdb", "TavikDB (2).PDB"], database), ["tavikdb.pdb", "TavikDB.PDB"]);
  assert.deepEqual(withCopiesNamed(["TavikDB (1).PDB"], database), ["TavikDB (1).PDB"]);
  assert.deepEqual(withCopiesNamed(["notes.txt", "notes (1).txt"], database), ["notes.txt", "notes (1).txt"]);
  assert.deepEqual(withCopiesNamed(["Backup", "Backup (1)"], () => true), ["Backup", "Backup"]);
});

test("a folder picker's list: databases up to two levels down, by their path from the picked folder", () => {
  const file = (path) => ({ name: path.split("/").at(-1), webkitRelativePath: path, size: 5, lastModified: 0 });
  const picked = candidatesFromFolderInput([
    file("Palm/TavikDB.PDB"), file("Palm/notes.txt"), file("Palm/A/TavikWay.PDB"), file("Palm/A/B/TavikPay.PDB"),
    file("Palm/A/B/C/TavikCat.PDB"),
  ]);
  assert.equal(picked.root, "Palm");
  assert.deepEqual(picked.candidates.map((c) => [c.shown, c.folder, c.depth]),
                   [["Palm/TavikDB.PDB", "", 0], ["Palm/A/TavikWay.PDB", "A", 1], ["Palm/A/B/TavikPay.PDB", "A/B", 2]]);
});

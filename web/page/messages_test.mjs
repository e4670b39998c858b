// The program's messages as the page reads them.

import assert from "node:assert/strict";
import { test } from "node:test";

import { readMessage } from "./messages.mjs";

test("each message of the program has its English; a damaged database is named with what to do", () => {
  const cases = [
    // message, English, the database refused, whether a next step is given
    ["成功しました。", "Succeeded.", null, false],
    ["TavikPay.PDB を開けません。", "TavikPay.PDB cannot be opened: it is missing or not a file.", null, false],
    ["TavikDB.PDB を読み込めません。", "TavikDB.PDB cannot be read: it is cut short or damaged.", "TavikDB.PDB", true],
    ["TavikWay.PDB のレコードが多すぎます。", "TavikWay.PDB holds too many records.", "TavikWay.PDB", true],
    ["TavikCat.PDB に長すぎる文字列があります。", "TavikCat.PDB holds a text that is too long.", "TavikCat.PDB", false],
    ["Tavik.csv ファイルを作成できません。", "Tavik.csv cannot be created.", null, false],
    ["Tavik.csv ファイルに書き込めません。", "Tavik.csv cannot be written.", null, false],
    ["Tavik.xlsx ファイルを作成できません。", "Tavik.xlsx cannot be created.", null, false],
    ["Tavik.xlsx ファイルに書き込めません。", "Tavik.xlsx cannot be written.", null, false],
    ["ほかのメッセージ", "", null, false],
  ];
  for (const [message, english, refused, next] of cases) {
    const read = readMessage(message);
    assert.equal(read.english, english, message);
    assert.equal(read.refused, refused, message);
    assert.equal(read.next !== null, next, message);
    if (next) assert.match(read.next.en, new RegExp(`${refused.replace(".", "\\.")} of the backup folder`));
  }
});

// What the page says of the databases chosen: each one's line in the list,
// and the line beside the pick buttons. Every text in Japanese and English.

import { DATABASE_NAMES } from "./databases.mjs";

export function bytesText(size) {
  return size.toLocaleString("en-US");
}

export function timeText(milliseconds) {
  const time = new Date(milliseconds);
  const two = (n) => String(n).padStart(2, "0");
  return `${time.getFullYear()}-${two(time.getMonth() + 1)}-${two(time.getDate())} ${two(time.getHours())}:${two(time.getMinutes())}`;
}

// Two or more files offered for one database: each named by its path, or
// by its size and time where the browser gave no folder, and which one to
// keep said.
export function clashState(found) {
  const sameName = found.every((candidate) => candidate.name === found[0].name);
  const withFolder = found.every((candidate) => candidate.hasFolder);
  const each = (ja) => found.map((candidate) => ja ? `${candidate.shown}（${bytesText(candidate.size)} バイト、${timeText(candidate.modified)}）`
                                                   : `${candidate.shown} (${bytesText(candidate.size)} bytes, ${timeText(candidate.modified)})`);
  const newest = found.reduce((a, b) => (b.modified > a.modified ? b : a));
  const newestUnique = found.filter((candidate) => candidate.modified === newest.modified).length === 1;
  const keepJa = newestUnique ? `ふつうは新しいほう（${timeText(newest.modified)} のもの）が最新のバックアップです。` : "";
  const keepEn = newestUnique ? ` The newer one (of ${timeText(newest.modified)}) is usually the latest backup.` : "";
  const noFolderJa = withFolder ? "" : "ブラウザーはファイルのあるフォルダーを知らせないので、";
  const noFolderEn = withFolder ? "" : "The browser does not tell which folder each is in, so ";
  if (sameName) {
    return {
      state: "duplicate",
      ja: `✗ 同じ名前のファイルが ${found.length} つあります: ${each(true).join("、")}。${noFolderJa}どれを使うか決められないので、ないものとして扱います。使うファイルだけを「ファイルを選ぶ」で選び直してください。${keepJa}`,
      en: `${found.length} files of the same name: ${each(false).join(", ")}. ${noFolderEn || "So "}none is used. ` +
          `Choose the one to keep alone with Choose files.${keepEn}`,
    };
  }
  return {
    state: "duplicate",
    ja: `✗ ${each(true).join("、")} は名前の大文字と小文字だけが違い、どれを使うか決められないので、ないものとして扱います。使うファイルだけを「ファイルを選ぶ」で選び直すか、ほかをフォルダーから外してください。${keepJa}`,
    en: `${each(false).join(", ")} differ only in letter case, so none is used. ` +
        `Choose the right one alone with Choose files, or move the others out of the folder.${keepEn}`,
  };
}

// The state a database is listed in, and the words for it: `entry` is what
// the picks chose for it (undefined for nothing), `refusal` the program's
// refusal of it in the last run, if any.
export function databaseState(entry, refusal) {
  if (entry === undefined) return { state: "missing", ja: "✗ ありません", en: "missing" };
  if (entry.found.length > 1) return clashState(entry.found);
  if (entry.unreadable) {
    return { state: "unreadable", ja: "✗ 読めません。ファイルを選び直してください", en: "cannot be read; choose the files again" };
  }
  if (refusal !== undefined) return { state: "refused", ja: `✗ ${refusal.ja}`, en: refusal.en };
  if (entry.found[0].size === 0) return { state: "empty", ja: "✗ 空です（0 バイト）", en: "empty, 0 bytes" };
  return { state: "found", ja: "✓ あり", en: "found" };
}

// The line beside the buttons: how many databases `selection` holds and
// which are missing or not usable, or, when the last pick (`lastPick`, see
// choosePlace) found none, where to look. Returns `found` (a count, or
// "none") and the words.
export function pickSummary(selection, refused, lastPick) {
  if (selection.size === 0 && lastPick !== null && lastPick.places.length === 0) {
    if (lastPick.folderPicked) {
      return { found: "none",
               ja: "このフォルダーには、2 階層下までデータベースがありません。Backup フォルダーか、それを含むフォルダー（Palm Desktop のユーザーのフォルダー）を選んでください。",
               en: "No database here, even two folders down. Choose the Backup folder, or the folder that holds it (Palm Desktop's user folder)." };
    }
    return { found: "none", ja: "選んだファイルにはデータベースがありません。上の 4 つの名前のファイルを選んでください。",
             en: "None of the files chosen is a database. Choose the four files named above." };
  }
  const states = DATABASE_NAMES.map((name) => [name, databaseState(selection.get(name), refused.get(name)).state]);
  const found = states.filter(([, state]) => state === "found").length;
  const missing = states.filter(([, state]) => state === "missing").map(([name]) => name);
  const unusable = states.filter(([, state]) => state !== "found" && state !== "missing").map(([name]) => name);
  const ja = [found === 0 ? "まだ 1 つも見つかっていません。" : `${found} つ見つかりました。`];
  const en = [found === DATABASE_NAMES.length ? `${found} found.` : `${found} of ${DATABASE_NAMES.length} found.`];
  if (missing.length > 0) {
    ja.push(`ありません: ${missing.join("、")}。`);
    en.push(`Missing: ${missing.join(", ")}.`);
  }
  if (unusable.length > 0) {
    ja.push(`使えません: ${unusable.join("、")}（下の一覧を見てください）。`);
    en.push(`Not usable: ${unusable.join(", ")} (see the list below).`);
  }
  return { found, ja: ja.join(""), en: en.join(" ") };
}

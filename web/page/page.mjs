// The page around the converter. The conversion itself is the program's
// own code, compiled to WebAssembly (web/web_conversion.cc): the page puts
// the chosen files into its in-memory file system as /in/<name>, runs it
// and shows what it wrote to /out. The build bundles this module and those
// it imports into the page's one script (web/CMakeLists.txt).

import { tableFor } from "./csv_tables.mjs";
import { bytesText, databaseState, pickSummary } from "./database_words.mjs";
import {
  DATABASE_NAMES, SUBFOLDER_DEPTH, TRIP_DATABASE, candidate, candidateFromFile, candidatesFromFolderInput, choosePlace,
  isDatabaseName, joinPath, matchDatabases, withCopiesNamed,
} from "./databases.mjs";
import { offeredFormats, programFormats } from "./formats.mjs";
import { readMessage } from "./messages.mjs";
import { readDatabase } from "./reading.mjs";

const IN_FOLDER = "/in";
const OUT_FOLDER = "/out";
const OUTPUT_PATH = "/out/Tavik.csv";
const CONSOLE_PATH = "/out/console";

// A row of the table is 1.9rem high (its cells do not wrap). The first
// drawing fills the scroll box; later ones draw the rows in view and
// OVERSCAN_ROWS beyond them, above and below.
const ROW_REM = 1.9;
const OVERSCAN_ROWS = 12;

// How often, at most, the line that counts the files of a folder being
// read is redrawn.
const PROGRESS_MS = 100;

// The program, once its WebAssembly has started (see startProgram).
let program = null;

const page = {
  runtimeReady: false,
  // Per database name: what the picks so far chose for it, or undefined.
  selection: new Map(),
  pickCount: 0,       // picks since the page opened or was cleared
  lastPick: null,     // what the last pick found (see choosePlace)
  // Per database name: the program's refusal of it in the last run.
  refused: new Map(),
  // Bumped by every Convert and every change of files or format, so that a
  // run still reading files knows it no longer matches the screen.
  generation: 0,
  busyGeneration: -1,
  output: null,       // what Save delivers: { bytes, format }
  downloadUrl: null,
  table: null,        // the table being shown, drawn a window at a time
  folderDialogOpen: false,
  // Per format name, in the program's order: the formats the program
  // writes and the page can show, with their files and views.
  formats: new Map(),
};

const $ = (id) => document.getElementById(id);

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  node.append(...children);
  return node;
}

function english(text) {
  return element("span", { lang: "en" }, text);
}

// One pick: its databases join those chosen before, each replacing what an
// earlier pick gave for the same database.
function addPick(sources) {
  $("drop-problem").hidden = true;
  const place = choosePlace(sources);
  for (const [name, found] of matchDatabases(place.candidates)) {
    if (found.length > 0) page.selection.set(name, { found, unreadable: false });
  }
  ++page.pickCount;
  page.lastPick = place;
  showFolderNote(place);
  selectionChanged();
  // The line that says what was found, next to the buttons, into view
  // (a drop may come while the page is scrolled elsewhere).
  $("pick-summary").scrollIntoView({ block: "nearest" });
}

function showFolderNote(place) {
  const note = $("folder-note");
  if (place.name !== null) {
    const where = place.name;
    if (place.inSubfolder) {
      note.replaceChildren(`サブフォルダー「${where}」の中のデータベースを使います。 `,
                           english(`Using the databases in the subfolder ${where}.`));
    } else {
      note.replaceChildren(`「${where}」の中のデータベースを使います。 `, english(`Using the databases in ${where}.`));
    }
  } else if (place.places.length > 1) {
    const where = place.places.join(", ");
    const count = place.places.length;
    if (place.subfolders) {
      note.replaceChildren(`データベースのあるサブフォルダーが ${count} つあります（${where}）。どれも使いません。使うほうのフォルダーを選んでください。 `,
                           english(`${count} subfolders hold databases (${where}), so none is used; choose the one to use.`));
    } else {
      note.replaceChildren(`データベースのあるフォルダーが ${count} つドロップされました（${where}）。どれも使いません。使うフォルダーだけを選んでください。 `,
                           english(`${count} dropped folders hold databases (${where}), so none is used; choose the one to use alone.`));
    }
  } else {
    note.replaceChildren();
  }
  note.hidden = note.childNodes.length === 0;
}

function clearAll() {
  const hadResult = $("result").dataset.state !== "idle";
  page.selection = new Map();
  page.pickCount = 0;
  page.lastPick = null;
  $("folder-note").replaceChildren();
  $("folder-note").hidden = true;
  $("drop-problem").hidden = true;
  selectionChanged();
  if (hadResult) showMessage("選んだファイルをすべて取り消しました。", "Every file chosen was cleared.");
}

// What the pick changes drops: a result of other files, a refusal of them.
function selectionChanged() {
  const hadResult = $("result").dataset.state !== "idle";
  ++page.generation;
  page.refused = new Map();
  clearResult();
  if (hadResult) {
    showMessage("選んだファイルが変わったので、前の結果を消しました。「変換する」を押すと、いま選んでいるファイルを変換します。",
                "The files chosen have changed, so the earlier result is gone. Press Convert to convert those chosen now.");
  }
  showDatabases();
  showPickSummary();
  updateButtons();
}

function showDatabases() {
  const list = $("databases");
  list.replaceChildren();
  $("clear-all").hidden = page.pickCount === 0;
  if (page.pickCount === 0) return;
  for (const name of DATABASE_NAMES) {
    const entry = page.selection.get(name);
    const shown = databaseState(entry, page.refused.get(name));
    const item = element("li", { "data-database": name, "data-state": shown.state });
    const state = element("span", { class: "state" }, ` ${shown.ja} `, english(`(${shown.en})`));
    item.append(element("code", {}, name), state);
    if (entry !== undefined && entry.found.length === 1 && entry.found[0].shown !== name) {
      item.append(element("span", { class: "path" }, ` — ${entry.found[0].shown}`));
    }
    list.append(item);
  }
}

// The line beside the buttons: how many databases are found and which are
// missing or not usable, or, when a pick found none, where to look.
function showPickSummary() {
  const summary = $("pick-summary");
  if (page.pickCount === 0) {
    summary.replaceChildren();
    delete summary.dataset.found;
    return;
  }
  const said = pickSummary(page.selection, page.refused, page.lastPick);
  summary.dataset.found = String(said.found);
  summary.replaceChildren(`${said.ja} `, english(said.en));
}

// While a folder is being listed: how many entries so far.
let progressShownAt = 0;

function showListingProgress(count, force = false) {
  const now = performance.now();
  if (!force && now - progressShownAt < PROGRESS_MS) return;
  progressShownAt = now;
  const summary = $("pick-summary");
  summary.dataset.found = "reading";
  summary.replaceChildren(count === null ? "フォルダーを読んでいます… " : `フォルダーを読んでいます… ${bytesText(count)} 個 `,
                          english(count === null ? "Reading the folder…" : `Reading the folder… ${bytesText(count)} entries`));
}

function readAllEntries(directory, counter) {
  const reader = directory.createReader();
  const entries = [];
  return new Promise((resolve, reject) => {
    const more = () => reader.readEntries((batch) => {
      if (batch.length === 0) {
        resolve(entries);
      } else {
        entries.push(...batch);
        counter.count += batch.length;
        showListingProgress(counter.count);
        more();
      }
    }, reject);
    more();
  });
}

function entryFile(entry) {
  return new Promise((resolve, reject) => entry.file(resolve, reject));
}

// The databases of a dropped folder, up to SUBFOLDER_DEPTH levels down.
// Through a handle (Chromium) the bytes are fetched again at Convert time,
// so a file replaced since the drop is read as it is then.
async function candidatesFromHandle(directory, root, folder, depth, into, counter) {
  for await (const child of directory.values()) {
    showListingProgress(++counter.count);
    if (child.kind === "file") {
      if (!isDatabaseName(child.name)) continue;
      const file = await child.getFile();
      into.push(candidate(file.name, folder, depth, root, file, () => child.getFile()));
    } else if (depth < SUBFOLDER_DEPTH) {
      await candidatesFromHandle(child, root, joinPath(folder, child.name), depth + 1, into, counter);
    }
  }
}

async function candidatesFromEntry(directory, root, folder, depth, into, counter) {
  for (const inner of await readAllEntries(directory, counter)) {
    if (inner.isFile) {
      if (isDatabaseName(inner.name)) into.push(candidateFromFile(await entryFile(inner), folder, depth, root));
    } else if (inner.isDirectory && depth < SUBFOLDER_DEPTH) {
      await candidatesFromEntry(inner, root, joinPath(folder, inner.name), depth + 1, into, counter);
    }
  }
}

// Each dropped folder is a source of its own, as if picked with the folder
// button; the loose files dropped are one more. Chromium reads a folder
// dropped on a page opened from disk only through getAsFileSystemHandle;
// other browsers through webkitGetAsEntry.
async function droppedSources(dataTransfer) {
  const items = Array.from(dataTransfer.items || []).filter((item) => item.kind === "file");
  // The items are readable only during the drop event, before any await.
  const pending = items.map((item) => ({
    handle: item.getAsFileSystemHandle ? item.getAsFileSystemHandle().catch(() => null)
                                       : Promise.resolve(null),
    entry: item.webkitGetAsEntry ? item.webkitGetAsEntry() : null,
    file: item.getAsFile(),
  }));
  const dropped = [];
  for (const source of pending) dropped.push({ ...source, handle: await source.handle });
  const folderOf = (source) => {
    if (source.handle !== null) return source.handle.kind === "directory" ? source.handle.name : null;
    return source.entry !== null && source.entry.isDirectory ? source.entry.name : null;
  };
  // Chromium renames the second of two dropped folders of one name too.
  const roots = withCopiesNamed(dropped.map(folderOf).filter((name) => name !== null), () => true);
  const sources = [];
  const loose = [];
  const counter = { count: 0 };
  for (const source of dropped) {
    const { handle } = source;
    if (folderOf(source) !== null) {
      const root = roots[sources.length];
      const candidates = [];
      if (handle !== null) await candidatesFromHandle(handle, root, "", 0, candidates, counter);
      else await candidatesFromEntry(source.entry, root, "", 0, candidates, counter);
      sources.push({ root, candidates });
    } else if (handle !== null && handle.kind === "file") {
      const file = await handle.getFile();
      loose.push(candidate(file.name, "", 0, "", file, () => handle.getFile()));
    } else if (source.file !== null) {
      loose.push(candidateFromFile(source.file, "", 0, ""));
    }
  }
  if (loose.length > 0) {
    const names = withCopiesNamed(loose.map((file) => file.name), isDatabaseName);
    sources.push({ root: "", candidates: loose.map((file, i) => ({ ...file, name: names[i] })) });
  }
  return sources;
}

// How the program reads a database (see neededLength).
function recordLayout() {
  return { listStart: program._tavik2csvRecordListStart(), entrySize: program._tavik2csvRecordEntrySize(),
           readBound: program._tavik2csvRecordReadBound() };
}

// Reads every chosen database, all at once. Returns the bytes by name and
// the names of those that could not be read (changed, moved or deleted
// since they were chosen).
async function readSelection(selection) {
  const contents = new Map();
  const unreadable = [];
  await Promise.all(DATABASE_NAMES.map(async (name, index) => {
    const entry = selection.get(name);
    if (entry === undefined || entry.found.length !== 1) return;
    try {
      const file = await entry.found[0].open();
      contents.set(name, await readDatabase(file, program._tavik2csvRecordLimit(index), recordLayout()));
    } catch (error) {
      console.warn(`cannot read ${entry.found[0].shown}`, error);
      unreadable.push(name);
    }
  }));
  return { contents, unreadable: DATABASE_NAMES.filter((name) => unreadable.includes(name)) };
}

function resetFileSystem() {
  const fs = program.FS;
  for (const folder of [IN_FOLDER, OUT_FOLDER]) {
    if (!fs.analyzePath(folder).exists) fs.mkdir(folder);
    for (const name of fs.readdir(folder)) {
      if (name !== "." && name !== "..") fs.unlink(`${folder}/${name}`);
    }
  }
}

// Runs the program once over what is in /in. Returns its status, its
// message and the output file's bytes.
function runProgram(format) {
  const fs = program.FS;
  if (fs.analyzePath(OUTPUT_PATH).exists) fs.unlink(OUTPUT_PATH);
  const start = performance.now();
  const status = program.ccall("tavik2csvConvert", "number", ["string"], [format]);
  const milliseconds = performance.now() - start;
  const output = fs.analyzePath(OUTPUT_PATH).exists ? fs.readFile(OUTPUT_PATH) : new Uint8Array(0);
  const consoleBytes = fs.analyzePath(CONSOLE_PATH).exists ? fs.readFile(CONSOLE_PATH)
                                                           : new Uint8Array(0);
  const message = new TextDecoder("shift_jis").decode(consoleBytes).replace(/\r\n$/, "");
  return { status, message, output, milliseconds };
}

function showMessage(japanese, englishText) {
  $("message-ja").textContent = japanese;
  $("message-en").textContent = englishText;
}

function showResultHint(hint) {
  const box = $("result-hint");
  if (hint === null) {
    box.replaceChildren();
    box.hidden = true;
  } else {
    box.replaceChildren(`${hint.ja} `, element("span", { lang: "en", class: "en-block" }, hint.en));
    box.hidden = false;
  }
}

// The header of a column that only split trips have: the file's header
// line has no name for it.
const EXTRA_COLUMN = { ja: "はみ出し", en: "spill" };
const EXTRA_COLUMN_EM = 7;

// Draws the caption, the header and the first rows; the rest are drawn as
// they scroll into view (drawRowWindow), so that a thousand trips cost no
// more than a screenful.
function showTable(table) {
  const tableElement = $("trips");
  const header = table.rows.count > 0 ? table.rows.cells(0) : [];
  const bodyCount = Math.max(table.rows.count - 1, 0);
  const width = table.rows.widths.length;
  if (table.marks === null) {
    $("trips-caption").replaceChildren(`${table.trips} 件の記録 `, english(`(${table.trips} trips)`));
  } else {
    $("trips-caption").replaceChildren(`${table.trips} 件の記録、Excel では ${bodyCount} 行 `,
                                       english(`(${table.trips} trips, ${bodyCount} rows in Excel)`));
  }
  const colgroup = element("colgroup");
  const widths = table.rows.widths.map((w, i) => Math.min(Math.max(w, i < header.length ? 2 : EXTRA_COLUMN_EM), 60) + 1.2);
  for (const w of widths) colgroup.append(element("col", { style: `width: ${w.toFixed(1)}em` }));
  const headRow = element("tr", { "aria-rowindex": "1" });
  for (let i = 0; i < width; ++i) {
    if (i < header.length) {
      headRow.append(element("th", { scope: "col" }, header[i]));
    } else {
      const extra = width - header.length > 1 ? ` ${i - header.length + 1}` : "";
      headRow.append(element("th", { scope: "col", "data-extra": "" }, `${EXTRA_COLUMN.ja}${extra} `,
                             english(`(${EXTRA_COLUMN.en}${extra})`)));
    }
  }
  const tbody = element("tbody", { id: "trip-rows" });
  tableElement.replaceChildren(colgroup, element("thead", {}, headRow), tbody);
  tableElement.dataset.source = table.source;
  tableElement.setAttribute("aria-rowcount", String(table.rows.count));
  tableElement.style.width = `${widths.reduce((a, b) => a + b, 0).toFixed(1)}em`;
  page.table = { rows: table.rows, count: bodyCount, width, marks: table.marks, rowHeight: 0,
                 first: -1, last: -1 };
  $("table-area").hidden = false;
  $("table-wrap").scrollTop = 0;
  $("table-wrap").scrollLeft = 0;
  drawRowWindow();
  showColumnCue();
}

// A cell's text, its line breaks shown as a mark: the row stays one line.
function fillCell(td, text) {
  if (!/[\r\n]/.test(text)) {
    td.textContent = text;
    return;
  }
  const parts = text.split(/(\r\n|\r|\n)/);
  for (let i = 0; i < parts.length; ++i) {
    if (i % 2 === 1) td.append(element("span", { class: "line-break", "data-text": parts[i] }, "↵"));
    else if (parts[i] !== "") td.append(parts[i]);
  }
}

// The row of the trips at `index`, 0 the first after the header.
function tableRow(index) {
  const table = page.table;
  const row = table.rows.cells(index + 1);
  const tr = element("tr", { "aria-rowindex": String(index + 2) });
  if (table.marks !== null && table.marks[index + 1]) tr.className = "split";
  for (let i = 0; i < table.width; ++i) {
    const td = document.createElement("td");
    fillCell(td, row[i] ?? "");
    tr.append(td);
  }
  return tr;
}

function spacerRow(rows, rowHeight, width) {
  const td = element("td", { colspan: String(width) });
  td.style.height = `${rows * rowHeight}px`;
  return element("tr", { class: "spacer", "aria-hidden": "true" }, td);
}

// Draws the rows in view and OVERSCAN_ROWS on either side, between two
// empty rows that keep the scroll box as tall as the whole table.
function drawRowWindow() {
  const table = page.table;
  if (table === null) return;
  const wrap = $("table-wrap");
  const tbody = $("trip-rows");
  const count = table.count;
  if (table.rowHeight === 0) {
    // The first drawing: enough rows to fill the box at its tallest, then
    // measured.
    const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
    const rowPixels = ROW_REM * rem;
    const boxPixels = parseFloat(getComputedStyle(wrap).maxHeight) || 32 * rem;
    const first = Math.min(count, Math.ceil(boxPixels / rowPixels) + 1);
    for (let i = 0; i < first; ++i) tbody.append(tableRow(i));
    table.first = 0;
    table.last = first;
    if (first > 0) {
      const top = tbody.rows[0].getBoundingClientRect().top;
      const bottom = tbody.rows[first - 1].getBoundingClientRect().bottom;
      table.rowHeight = (bottom - top) / first || 1;
    } else {
      table.rowHeight = 1;
    }
    if (count > first) tbody.append(spacerRow(count - first, table.rowHeight, table.width));
    return;
  }
  const headHeight = $("trips").tHead.getBoundingClientRect().height;
  const top = Math.max(0, wrap.scrollTop - headHeight);
  const inView = Math.ceil(wrap.clientHeight / table.rowHeight);
  const first = Math.max(0, Math.floor(top / table.rowHeight) - OVERSCAN_ROWS);
  const last = Math.min(count, first + inView + 2 * OVERSCAN_ROWS);
  if (first === table.first && last === table.last) return;
  const rows = [];
  if (first > 0) rows.push(spacerRow(first, table.rowHeight, table.width));
  for (let i = first; i < last; ++i) rows.push(tableRow(i));
  if (last < count) rows.push(spacerRow(count - last, table.rowHeight, table.width));
  tbody.replaceChildren(...rows);
  table.first = first;
  table.last = last;
}

// The cue that columns lie beyond the right edge: a line above the table
// while any do, and a shadow on the edge until it is scrolled to the end.
function showColumnCue() {
  const wrap = $("table-wrap");
  const wider = wrap.scrollWidth > wrap.clientWidth + 1;
  $("more-columns").hidden = !wider;
  $("table-frame").classList.toggle("more-right", wider && wrap.scrollLeft + wrap.clientWidth < wrap.scrollWidth - 1);
}

let windowFrame = 0;

function scheduleRowWindow() {
  if (windowFrame !== 0) return;
  windowFrame = requestAnimationFrame(() => {
    windowFrame = 0;
    drawRowWindow();
    if (page.table !== null) showColumnCue();
  });
}

function showClassicWarning(table) {
  const warning = $("classic-warning");
  if (table.marks === null) {
    warning.hidden = true;
    return;
  }
  const n = table.splitTrips;
  $("classic-warning-text").replaceChildren(
    `Shift_JIS のファイルでは、${n} 件の記録が文字列の中のカンマや改行で別の列や行に分かれます（下の表の色のついた行。Excel でも同じように分かれます）。` +
    "分かれないようにするには UTF-8 を選んでください。 ",
    english(`In the Shift_JIS file, ${n} ${n === 1 ? "trip holds a comma or a line break that splits it"
                                                   : "trips hold a comma or a line break that split them"} ` +
            "into more columns or rows (the coloured rows below), in Excel as here. " +
            "Choose UTF-8 to keep every trip in one row."));
  warning.hidden = false;
}

function clearResult() {
  page.output = null;
  page.table = null;
  if (page.downloadUrl !== null) URL.revokeObjectURL(page.downloadUrl);
  page.downloadUrl = null;
  showMessage("", "");
  showResultHint(null);
  $("save").hidden = true;
  $("classic-warning").hidden = true;
  $("table-area").hidden = true;
  $("trips").replaceChildren();
  $("result").dataset.state = "idle";
  $("result").setAttribute("aria-busy", "false");
  delete $("result").dataset.milliseconds;
  delete $("result").dataset.format;
  delete $("result").dataset.trips;
}

function isBusy() {
  return page.busyGeneration === page.generation;
}

function updateButtons() {
  const busy = isBusy();
  // Nothing to convert until a pick has found a database.
  $("convert").disabled = !page.runtimeReady || busy || page.selection.size === 0;
  $("convert-label").replaceChildren(...(busy ? ["変換しています… ", english("Converting…")]
                                              : ["変換する ", english("Convert")]));
}

function chosenFormat() {
  return document.querySelector('input[name="format"]:checked').value;
}

function finish(state) {
  $("result").dataset.state = state;
  $("result").setAttribute("aria-busy", "false");
  page.busyGeneration = -1;
  updateButtons();
  $("message").focus({ preventScroll: true });
  // The result to the top of the screen when it is not in its upper part,
  // as on a phone, where it lies well below the button.
  const top = $("result").getBoundingClientRect().top;
  if (top < 0 || top > window.innerHeight * 0.4) $("result").scrollIntoView({ block: "start" });
}

// Converts what is chosen, in the format chosen, both taken now. Any change
// of either while the files are read makes the run stale: it then stops
// without showing anything (a change of format starts it again).
async function convert() {
  if (!page.runtimeReady || page.selection.size === 0) return;
  const generation = ++page.generation;
  const selection = page.selection;
  const format = chosenFormat();
  clearResult();
  page.busyGeneration = generation;
  updateButtons();
  $("result").dataset.state = "converting";
  $("result").setAttribute("aria-busy", "true");
  showMessage("変換しています…", "Converting…");
  try {
    const read = await readSelection(selection);
    if (generation !== page.generation) return;
    if (read.unreadable.length > 0) {
      for (const name of read.unreadable) selection.get(name).unreadable = true;
      page.refused = new Map();
      showDatabases();
      showPickSummary();
      const names = read.unreadable.join("、");
      showMessage(`${names} を読めませんでした。選んだ後に変わったか、移されたようです。ファイルを選び直してください。`,
                  `${read.unreadable.join(", ")} could not be read: ${read.unreadable.length === 1 ? "it" : "they"} ` +
                  "changed or moved after being chosen. Choose the files again.");
      finish("failed");
      return;
    }
    resetFileSystem();
    for (const [name, bytes] of read.contents) program.FS.writeFile(`${IN_FOLDER}/${name}`, bytes);

    const run = runProgram(format);
    const said = readMessage(run.message);
    showMessage(run.message, said.english);
    $("result").dataset.milliseconds = run.milliseconds.toFixed(1);
    $("result").dataset.format = format;
    // The list says which database the program refused, if any.
    page.refused = said.refused === null ? new Map() : new Map([[said.refused, said.refusal]]);
    showDatabases();
    showPickSummary();
    if (run.status !== 0) {
      showResultHint(said.next);
      finish("failed");
      return;
    }
    page.output = { bytes: run.output, format };
    // The classic table needs the trips as such to tell which split; the
    // workbook's table is its cells, as the UTF-8 file holds them.
    const utf8 = page.formats.get(format).table === "standard" ? null : runProgram("utf8");
    const table = tableFor(format, run.output, utf8 === null ? null : utf8.output);
    $("result").dataset.trips = String(table.trips);
    if (table.trips === 0) {
      showResultHint({
        ja: `ただし、${TRIP_DATABASE} には記録が 1 件もありません。旅費の記録が入った正しいファイルでしょうか。バックアップフォルダーの ${TRIP_DATABASE} を選んだか確かめてください。`,
        en: `But ${TRIP_DATABASE} holds no trip at all. Is it the right file? Check that it is the ${TRIP_DATABASE} of the backup folder.`,
      });
    }
    for (const name of document.querySelectorAll("#save .file-name")) name.textContent = page.formats.get(format).fileName;
    $("save").hidden = false;
    showClassicWarning(table);
    showTable(table);
    finish("done");
  } catch (error) {
    console.error(error);
    if (generation !== page.generation) return;
    clearResult();
    showMessage("変換できませんでした。ページを開き直してください。", "The conversion could not run; reload the page.");
    finish("failed");
  }
}

function save() {
  if (page.output === null) return;
  const format = page.formats.get(page.output.format);
  if (page.downloadUrl === null) {
    page.downloadUrl = URL.createObjectURL(new Blob([page.output.bytes], { type: format.type }));
  }
  const link = document.createElement("a");
  link.href = page.downloadUrl;
  link.download = format.fileName;
  document.body.append(link);
  link.click();
  link.remove();
}

function formatChanged() {
  // A run under way starts again in the new format, and a result shown
  // (or a refusal) is made again in it: what is on screen always belongs
  // to the format chosen.
  if (isBusy() || $("result").dataset.state !== "idle") convert();
}

function setUpPage() {
  $("pick-folder").addEventListener("click", () => {
    page.folderDialogOpen = true;
    $("folder-input").click();
  });
  $("pick-files").addEventListener("click", () => $("files-input").click());
  $("clear-all").addEventListener("click", () => {
    clearAll();
    $("pick-folder").focus();
  });
  // A browser lists a chosen folder whole before it tells the page, which
  // takes seconds for a large one: the page says so when the dialog closes.
  window.addEventListener("focus", () => {
    if (page.folderDialogOpen) showListingProgress(null, true);
  });
  $("folder-input").addEventListener("cancel", () => {
    page.folderDialogOpen = false;
    showPickSummary();
  });
  $("folder-input").addEventListener("change", (event) => {
    page.folderDialogOpen = false;
    addPick([candidatesFromFolderInput(event.target.files)]);
    event.target.value = "";
  });
  $("files-input").addEventListener("change", (event) => {
    addPick([{ root: "", candidates: Array.from(event.target.files, (file) => candidateFromFile(file, "", 0, "")) }]);
    event.target.value = "";
  });

  const zone = $("drop-zone");
  // Dropping anywhere on the page counts; the browser must not open the file.
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    zone.classList.add("dragging");
  });
  document.addEventListener("dragleave", (event) => {
    if (event.relatedTarget === null) zone.classList.remove("dragging");
  });
  document.addEventListener("drop", async (event) => {
    event.preventDefault();
    zone.classList.remove("dragging");
    try {
      addPick(await droppedSources(event.dataTransfer));
    } catch (error) {
      console.error(error);
      selectionChanged();
      $("drop-problem").hidden = false;
    }
  });

  for (const radio of document.querySelectorAll('input[name="format"]')) {
    radio.addEventListener("change", formatChanged);
  }
  $("convert-form").addEventListener("submit", (event) => {
    event.preventDefault();
    convert();
  });
  $("convert-utf8").addEventListener("click", () => {
    $("format-utf8").checked = true;
    convert();
  });
  $("save").addEventListener("click", save);
  $("table-wrap").addEventListener("scroll", scheduleRowWindow, { passive: true });
  window.addEventListener("resize", scheduleRowWindow);
}

// `reason`: "missing" where the browser has no WebAssembly at all (turned
// off), "refused" where it would not compile or start the program.
function programCannotStart(reason) {
  $("no-program-reason").replaceChildren(...(reason === "missing"
    ? ["このブラウザーでは WebAssembly がオフになっているため、変換プログラムを起動できません。 ",
       element("span", { lang: "en", class: "en-block" }, "WebAssembly is turned off in this browser, so the converter cannot start.")]
    : ["このブラウザーが WebAssembly を止めたため、変換プログラムを起動できません。 ",
       element("span", { lang: "en", class: "en-block" }, "This browser blocked WebAssembly, so the converter cannot start.")]));
  $("no-program").hidden = false;
  $("no-program").dataset.reason = reason;
  document.body.dataset.ready = "failed";
  page.runtimeReady = false;
  updateButtons();
}

// Offers the formats the program lists and the page can show, and hides
// the choice of any other; the first offered is chosen if the one chosen
// is gone.
function offerFormats() {
  const { offered, unknown } = offeredFormats(programFormats(program));
  if (unknown.length > 0) console.warn("formats the page cannot show:", unknown.join(", "));
  page.formats = offered;
  for (const radio of document.querySelectorAll('input[name="format"]')) {
    const label = radio.closest("label");
    label.hidden = !offered.has(radio.value);
    if (label.hidden) radio.checked = false;
  }
  if (document.querySelector('input[name="format"]:checked') === null) {
    const first = document.querySelector('label:not([hidden]) > input[name="format"]');
    if (first !== null) first.checked = true;
  }
}

// The program is built as a factory (createTavik2csv), called only where
// WebAssembly exists: without it, the program's own start-up would throw.
function startProgram() {
  if (typeof WebAssembly !== "object" || typeof createTavik2csv !== "function") {
    programCannotStart("missing");
    return;
  }
  createTavik2csv({
    print(text) { console.log(text); },
    printErr(text) { console.warn(text); },
  }).then((instance) => {
    program = instance;
    offerFormats();
    page.runtimeReady = true;
    document.body.dataset.ready = "true";
    updateButtons();
  }, (error) => {
    console.warn("the converter cannot start:", error);
    programCannotStart("refused");
  });
}

setUpPage();
startProgram();

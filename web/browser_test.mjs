// The web page in real browsers: tavik2csv.html opened from disk in headless
// Chromium and in Firefox, and used as a person would, by picking or
// dropping the databases, choosing a format, converting and saving. Every
// file the Save button delivers must be byte for byte what the command-line
// program writes for the same databases and format.
//
//   node web/browser_test.mjs PAGE NATIVE_TAVIK2CSV MAKE_EXAMPLES EXAMPLES_DIR
//
// TAVIK2CSV_BROWSERS chooses the browsers ("chromium,firefox", the default);
// CHROMIUM and FIREFOX name their programs. The tests run on node:test, one
// suite per browser (web/run_browser_tests.sh asks node for TAP, which names
// every test whether or not the output is a terminal); the exit status is
// not 0 when any fails. The screenshots in doc/ are web/screenshots.mjs's to
// make.

import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";

import { launchChromium, launchFirefox } from "./browsers.mjs";
import { DATABASE_NAMES, expectedTable, makeLargestSet, pdbFile, runNative as runNativeIn } from "./fixtures.mjs";

const FORMATS = ["xlsx", "sjis", "utf8"];
const PAGE_SIZE_LIMIT = 600 * 1024;
const WAIT_MS = 30000;
const GIBIBYTE = 1024 * 1024 * 1024;
const here = path.dirname(fileURLToPath(import.meta.url));
const AXE_SOURCE = fs.readFileSync(path.join(here, "node_modules", "axe-core", "axe.min.js"), "utf8");

const [pageArgument, nativeProgram, makeExamples, examplesArgument] = process.argv.slice(2);
if (examplesArgument === undefined) {
  console.error("usage: node web/browser_test.mjs PAGE NATIVE_TAVIK2CSV MAKE_EXAMPLES EXAMPLES_DIR");
  process.exit(2);
}
const pagePath = path.resolve(pageArgument);
const pageUrl = pathToFileURL(pagePath).href;
const examplesDir = path.resolve(examplesArgument);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "tavik2csv-web-"));
const browserNames = (process.env.TAVIK2CSV_BROWSERS || "chromium,firefox").split(",");

// ---------------------------------------------------------------- fixtures

let folderCount = 0;

// Writes `files` into `folder`: name -> bytes (a Buffer) or, for a
// subfolder, another such object.
function writeTree(folder, files) {
  fs.mkdirSync(folder, { recursive: true });
  for (const [name, content] of Object.entries(files)) {
    if (Buffer.isBuffer(content)) {
      fs.writeFileSync(path.join(folder, name), content);
    } else {
      writeTree(path.join(folder, name), content);
    }
  }
}

// A new folder holding `files`.
function makeFolder(files) {
  const folder = path.join(scratch, `set-${++folderCount}`);
  writeTree(folder, files);
  return folder;
}

function exampleDatabases() {
  return Object.fromEntries(
    DATABASE_NAMES.map((name) => [name, fs.readFileSync(path.join(examplesDir, name))]));
}

function filesIn(folder) {
  return fs.readdirSync(folder).map((name) => path.join(folder, name))
    .filter((file) => fs.statSync(file).isFile());
}

function databasesIn(folder) {
  return DATABASE_NAMES.map((name) => path.join(folder, name));
}

// `name` in `folder` made `size` bytes long by a hole after `bytes`: a
// sparse file, which takes no room on disk.
function sparseFile(folder, name, bytes, size) {
  const file = path.join(folder, name);
  fs.writeFileSync(file, bytes);
  fs.truncateSync(file, size);
}

let nativeRuns = 0;
function runNative(folder, format) {
  return runNativeIn(nativeProgram, folder, format, path.join(scratch, `native-${++nativeRuns}.csv`));
}

// ------------------------------------------------------------ page helpers

async function waitFor(predicate, what) {
  const deadline = Date.now() + WAIT_MS;
  while (!(await predicate())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Until `undo` runs, every read of a file's bytes in `page` waits
// `milliseconds` first, as on a slow stick or network folder, and is
// counted: window.bytesRead holds the bytes read so far.
async function watchReads(page, milliseconds) {
  await page.evaluate((delay) => {
    if (window.originalArrayBuffer === undefined) {
      window.originalArrayBuffer = Blob.prototype.arrayBuffer;
      Blob.prototype.arrayBuffer = async function () {
        if (window.readDelay > 0) await new Promise((resolve) => setTimeout(resolve, window.readDelay));
        window.bytesRead += this.size;
        return window.originalArrayBuffer.call(this);
      };
    }
    window.readDelay = delay;
    window.bytesRead = 0;
  }, milliseconds);
}

async function databaseStates(page) {
  return page.$$eval("#databases li",
                     (items) => Object.fromEntries(items.map((li) => [li.dataset.database,
                                                                      li.dataset.state])));
}

async function databaseTexts(page) {
  return page.$$eval("#databases li",
                     (items) => Object.fromEntries(items.map((li) => [li.dataset.database,
                                                                      li.textContent])));
}

async function resultState(page) {
  return page.$eval("#result", (result) => ({
    state: result.dataset.state,
    format: result.dataset.format,
    milliseconds: Number(result.dataset.milliseconds),
    message: document.getElementById("message-ja").textContent,
    english: document.getElementById("message-en").textContent,
    englishMarked: document.getElementById("message-en").lang === "en",
    saveOffered: !document.getElementById("save").hidden,
    tableShown: !document.getElementById("table-area").hidden,
    hint: document.getElementById("result-hint").hidden ? null
      : document.getElementById("result-hint").textContent,
    warning: document.getElementById("classic-warning").hidden ? null
      : document.getElementById("classic-warning-text").textContent,
  }));
}

async function waitForResult(page) {
  await page.waitForSelector("#result[data-state=done], #result[data-state=failed]",
                             { timeout: WAIT_MS });
  return resultState(page);
}

// Chooses `format`; over a result, that converts again at once, and the
// new result is waited for.
async function chooseFormat(page, format) {
  if (await page.$eval(`#format-${format}`, (radio) => radio.checked)) return;
  const before = (await resultState(page)).state;
  await page.click(`#format-${format}`);
  if (before !== "idle") await waitForResult(page);
}

async function convert(page, format) {
  await chooseFormat(page, format);
  const start = Date.now();
  await page.click("#convert");
  const result = await waitForResult(page);
  result.wallMilliseconds = Date.now() - start;
  return result;
}

// Every row of the table, the header first: the page draws only the rows
// in view, so the scroll box is scrolled from top to bottom.
async function shownTable(page) {
  return page.$eval("#table-wrap", async (wrap) => {
    const table = document.getElementById("trips");
    const count = Number(table.getAttribute("aria-rowcount"));
    const rows = new Map();
    const split = new Set();
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    // A cell's text as the file has it: a line break is shown as a mark
    // that holds it, and a column the header line lacks is named by the
    // page alone.
    const cellText = (cell) => (cell.hasAttribute("data-extra") ? ""
      : Array.from(cell.childNodes, (node) => (node.nodeType === Node.TEXT_NODE ? node.data : node.dataset.text ?? node.textContent)).join(""));
    for (let top = 0, guard = 0; guard < 10000; ++guard) {
      wrap.scrollTop = top;
      await frame();
      await frame();
      for (const row of table.querySelectorAll("tr[aria-rowindex]")) {
        const index = Number(row.getAttribute("aria-rowindex"));
        rows.set(index, Array.from(row.cells, cellText));
        if (row.classList.contains("split")) split.add(index);
      }
      if (wrap.scrollTop + wrap.clientHeight >= wrap.scrollHeight - 1) break;
      top = wrap.scrollTop + wrap.clientHeight;
    }
    wrap.scrollTop = 0;
    const ordered = [...rows.keys()].sort((a, b) => a - b);
    return {
      source: table.dataset.source,
      count,
      complete: ordered.length === count && ordered.every((index, i) => index === i + 1),
      rows: ordered.map((index) => rows.get(index)),
      splitRows: split.size,
    };
  });
}

// ------------------------------------------------------------------ checks

function check(condition, what) {
  if (!condition) throw new Error(what);
}

function sameBytes(actual, expected) {
  return Buffer.compare(Buffer.from(actual), Buffer.from(expected)) === 0;
}

function describeDifference(actual, expected) {
  let at = 0;
  while (at < actual.length && at < expected.length && actual[at] === expected[at]) ++at;
  return `${actual.length} bytes against the native ${expected.length}, first difference at byte ${at}`;
}

function padded(rows) {
  const width = Math.max(...rows.map((row) => row.length));
  return rows.map((row) => [...row, ...Array(width - row.length).fill("")]);
}

// The table must be the file just saved as a spreadsheet shows it: the
// UTF-8 file parsed as a standard CSV file, the classic one split at each
// CR LF and comma.
async function tableMatches(page, csv, format) {
  const expected = expectedTable(csv);
  const table = await shownTable(page);
  check(table.complete, `${format}: the table's rows could not all be read (${table.rows.length} of ${table.count})`);
  check(table.source === expected.source,
        `${format}: table made from the ${table.source} file, expected the ${expected.source} one`);
  check(JSON.stringify(table.rows) === JSON.stringify(padded(expected.rows)),
        `${format}: table differs from the CSV file: shown ${JSON.stringify(table.rows.slice(0, 3))}…`);
  return table;
}

// What the classic file does to the trips of a native UTF-8 file: how many
// split (a field holds a comma or a line break), and how many rows of the
// classic file they take (one, and one more per line feed).
function classicSplits(utf8Csv) {
  const splitting = expectedTable(utf8Csv).rows.slice(1)
    .filter((row) => row.some((field) => /[,\r\n]/.test(field)));
  return { trips: splitting.length,
           rows: splitting.reduce((sum, row) => sum + row.join("").split("\n").length, 0) };
}

// The classic table's warning and coloured rows, against the trips of
// `folder`.
async function classicWarningMatches(page, folder, warning) {
  const expected = classicSplits(runNative(folder, "utf8").csv);
  check(expected.trips > 0, "no trip splits");
  check(warning !== null && warning.includes(`${expected.trips} 件`) &&
        warning.includes(`${expected.trips} trips hold a comma or a line break`) &&
        warning.includes("UTF-8"),
        `the warning says: ${warning}`);
  const table = await shownTable(page);
  check(table.splitRows === expected.rows, `${table.splitRows} rows marked as split, expected ${expected.rows}`);
}

async function checkSaved(kit, page, native, format) {
  const saved = await kit.downloadFrom(() => page.click("#save"));
  const name = format.endsWith("xlsx") ? "Tavik.xlsx" : "Tavik.csv";
  check(saved.name === name, `${format}: saved as ${saved.name}`);
  check(sameBytes(saved.bytes, native.csv),
        `${format}: saved file differs: ${describeDifference(saved.bytes, native.csv)}`);
}

// Converts what the page holds in `format`, saves it and checks the file,
// the message and the table against the native program run on `folder`.
async function convertAndCompare(kit, page, folder, format) {
  const native = runNative(folder, format);
  check(native.ok, `the native program refused ${folder}: ${native.message}`);
  const result = await convert(page, format);
  check(result.state === "done", `${format}: the page refused: ${result.message}`);
  check(result.message === native.message,
        `${format}: message "${result.message}", the native program's "${native.message}"`);
  check(result.english === "Succeeded." && result.englishMarked,
        `${format}: the English beside the message is "${result.english}"`);
  await checkSaved(kit, page, native, format);
  // The workbook's table shows its cells, the UTF-8 file's fields.
  await tableMatches(page, format === "xlsx" ? runNative(folder, "utf8").csv : native.csv, format);
  return result;
}

async function refusalMatchesNative(kit, page, folder, format, expectedMessage) {
  const native = runNative(folder, format);
  check(!native.ok, "the native program accepted a set it must refuse");
  check(native.message === expectedMessage,
        `the native program says "${native.message}", expected "${expectedMessage}"`);
  const result = await convert(page, format);
  check(result.state === "failed", `the page accepted the set (${result.message})`);
  check(result.message === native.message,
        `message "${result.message}", the native program's "${native.message}"`);
  check(result.english !== "" && result.englishMarked,
        `no English beside "${result.message}"`);
  check(!result.saveOffered, "a file is offered after the refusal");
  check(!result.tableShown, "a table is shown after the refusal");
  check(await kit.startsNoDownload(() => page.$eval("#save", (button) => button.click())),
        "the hidden Save button still delivers a file");
  return result;
}

// The English texts of the page that are not marked lang="en": every text
// without Japanese in it, once the names of files, formats and programs
// are taken out, must lie inside an element marked so.
async function unmarkedEnglish(page) {
  return page.evaluate(() => {
    const names = /Tavik\w*\.(PDB|pdb|csv|xlsx)|tavik2csv|Shift_JIS|UTF-8|CSV|Excel|Windows|Mac|Palm( Desktop)?|LibreOffice|Google|Numbers|JavaScript|WebAssembly|Chrome|Edge|Firefox|Safari|[A-Z]:\\[^ ]*|Documents\/[^ ]*/g;
    const japanese = /[\u3040-\u30ff\u3400-\u9fff\uff00-\uffef]/;
    const found = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
      const parent = node.parentElement;
      if (parent.closest("script, style, noscript, [hidden], code, [lang='en']")) continue;
      if (parent.closest("td, th")) continue;  // the trips' own texts
      const text = node.textContent.replace(names, "");
      if (!japanese.test(text) && /[A-Za-z]{2,}/.test(text)) found.push(node.textContent.trim());
    }
    return found;
  });
}

async function axeViolations(page) {
  const loaded = await page.evaluate(() => typeof window.axe === "object");
  if (!loaded) await page.addScriptTag({ content: AXE_SOURCE });
  return page.evaluate(async () => {
    const results = await window.axe.run(document, {
      resultTypes: ["violations"],
      runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"] },
    });
    return results.violations.map((violation) =>
      `${violation.id} (${violation.impact}): ${violation.nodes.map((node) => node.target.join(" ")).join(", ")}`);
  });
}

async function accessible(page, when) {
  const violations = await axeViolations(page);
  check(violations.length === 0, `axe-core ${when}: ${violations.join("; ")}`);
  const english = await unmarkedEnglish(page);
  check(english.length === 0, `English without lang="en" ${when}: ${english.join(" | ")}`);
}

// ------------------------------------------------------------------- tests

const tests = [];
// `only` names the one browser a test runs in, where the others lack what
// it needs.
function test(name, body, only = null) {
  tests.push({ name, body, only });
}

test("the page is one file under 600 KB", async () => {
  const size = fs.statSync(pagePath).size;
  check(size < PAGE_SIZE_LIMIT, `${size} bytes`);
  console.log(`     page size: ${(size / 1024).toFixed(0)} KB`);
});

test("the request watch sees a request the page must not make", async (kit) => {
  // The watch itself, on a page that tries: otherwise a silent watch
  // would pass every page.
  const caught = [];
  // Firefox reports the blocked requests as page errors, too.
  const page = await kit.openPage({ requests: caught, expectErrors: true });
  await page.evaluate(() => {
    const image = document.createElement("img");
    image.src = "http://127.0.0.1:9/probe.png";
    document.body.append(image);
    fetch("http://127.0.0.1:9/probe").catch(() => {});
  });
  await waitFor(() => caught.length >= 2, "the probe requests to be seen");
  await page.close();
});

test("axe-core sees a violation the page must not have", async (kit) => {
  // The check itself, on a page given an image with no text: otherwise a
  // silent check would pass every page.
  const page = await kit.openPage();
  await page.evaluate(() => document.body.append(Object.assign(document.createElement("img"), { src: "data:," })));
  const violations = await axeViolations(page);
  check(violations.some((violation) => violation.startsWith("image-alt")), `axe-core saw ${violations.join("; ") || "nothing"}`);
  await page.close();
});

test("the examples, picked as files, in every format equal the native output", async (kit) => {
  const page = await kit.openPage({ width: 1280, height: 1000 });
  await kit.chooseFiles(page, databasesIn(examplesDir));
  const states = await databaseStates(page);
  check(DATABASE_NAMES.every((name) => states[name] === "found"), JSON.stringify(states));
  for (const format of FORMATS) await convertAndCompare(kit, page, examplesDir, format);
  await page.close();
});

// A backup folder holds other files and folders too; only the four
// databases directly inside it count, as for the command-line program.
function backupFolder() {
  return makeFolder({
    ...exampleDatabases(),
    "Datebook.PDB": Buffer.from("not a database of this application"),
    Archive: { "TavikDB.PDB": fs.readFileSync(path.join(examplesDir, "TavikDB.PDB")).subarray(0, 100) },
  });
}

test("a backup folder, picked with Choose folder, converts like the native program", async (kit) => {
  const folder = backupFolder();
  const page = await kit.openPage();
  await kit.chooseFolder(page, folder);
  const states = await databaseStates(page);
  check(DATABASE_NAMES.every((name) => states[name] === "found"), JSON.stringify(states));
  check(await page.$eval("#folder-note", (note) => note.hidden), "a subfolder is named");
  await convertAndCompare(kit, page, folder, "sjis");
  await page.close();
});

test("a backup folder dropped on the page converts like the native program", async (kit) => {
  const folder = backupFolder();
  const page = await kit.openPage();
  await kit.dropFolder(page, folder);
  check(await page.$eval("#drop-problem", (problem) => problem.hidden),
        "the page could not read the dropped folder");
  const states = await databaseStates(page);
  check(DATABASE_NAMES.every((name) => states[name] === "found"), JSON.stringify(states));
  await convertAndCompare(kit, page, folder, "utf8");
  // A folder dropped from one level above: its subfolder is used.
  const above = makeFolder({ Alice: { Backup: exampleDatabases() } });
  await page.click("#clear-all");
  await kit.dropFolder(page, above);
  const note = await page.$eval("#folder-note", (element) => element.textContent);
  check(note.includes(`${path.basename(above)}/Alice/Backup`), `the note says: ${note}`);
  await convertAndCompare(kit, page, path.join(above, "Alice", "Backup"), "sjis");
  await page.close();
});

test("a folder picked above the backup folder: its one subfolder with databases, up to two levels down, is used and named", async (kit) => {
  const page = await kit.openPage();
  const cases = [
    // what was picked, the subfolder named, or null for all missing
    [{ Backup: exampleDatabases(), "notes.txt": Buffer.from("x") }, "Backup"],
    [{ Alice: { Backup: exampleDatabases(), "User Data": Buffer.from("x") } }, "Alice/Backup"],
    [{ Palm: { Alice: { Backup: exampleDatabases() } } }, null],  // three levels down
    [{ Alice: { Backup: exampleDatabases() }, Bob: { Backup: exampleDatabases() } }, null],
  ];
  for (const [tree, subfolder] of cases) {
    const folder = makeFolder(tree);
    await kit.chooseFolder(page, folder);
    const states = await databaseStates(page);
    const note = await page.$eval("#folder-note", (element) => (element.hidden ? "" : element.textContent));
    if (subfolder === null) {
      check(DATABASE_NAMES.every((name) => states[name] === "missing"),
            `${JSON.stringify(tree, (key, value) => (value?.type === "Buffer" ? "…" : value))}: ${JSON.stringify(states)}`);
      if (tree.Bob !== undefined) {
        check(note.includes("Alice/Backup") && note.includes("Bob/Backup") && note.includes("choose the one"),
              `two subfolders, the note says: ${note}`);
      }
    } else {
      const named = `${path.basename(folder)}/${subfolder}`;
      check(DATABASE_NAMES.every((name) => states[name] === "found"), JSON.stringify(states));
      check(note.includes(`「${named}」`) && note.includes(`subfolder ${named}.`),
            `the note does not name ${named}: ${note}`);
      await convertAndCompare(kit, page, path.join(folder, subfolder), "utf8");
    }
    await page.click("#clear-all");
  }
  await page.close();
});

test("a second pick adds to the first, and Clear all starts again", async (kit) => {
  const examples = databasesIn(examplesDir);
  const page = await kit.openPage();
  await kit.chooseFiles(page, [examples[3]]);
  let states = await databaseStates(page);
  check(states["TavikDB.PDB"] === "found" && states["TavikWay.PDB"] === "missing", JSON.stringify(states));
  await kit.chooseFiles(page, examples.slice(0, 3));
  states = await databaseStates(page);
  check(DATABASE_NAMES.every((name) => states[name] === "found"), JSON.stringify(states));
  await convertAndCompare(kit, page, examplesDir, "sjis");
  // A later pick replaces what an earlier one gave for the same database.
  const cut = makeFolder({ "TavikDB.PDB": fs.readFileSync(examples[3]).subarray(0, 100) });
  await kit.chooseFiles(page, filesIn(cut));
  check((await resultState(page)).state === "idle", "the result of other files stays on screen");
  await refusalMatchesNative(kit, page, makeFolder({ ...exampleDatabases(), "TavikDB.PDB": fs.readFileSync(examples[3]).subarray(0, 100) }),
                             "sjis", "TavikDB.PDB を読み込めません。");
  await page.click("#clear-all");
  check((await page.$$("#databases li")).length === 0, "Clear all left databases listed");
  check(await page.$eval("#convert", (button) => button.disabled), "Convert stays on after Clear all");
  check(await page.$eval("#clear-all", (button) => button.hidden), "Clear all stays on screen");
  await page.close();
});

test("databases named in any ASCII letter case are found and converted", async (kit) => {
  const examples = exampleDatabases();
  const folder = makeFolder({
    "TavikWay.pdb": examples["TavikWay.PDB"],
    "tavikpay.pdb": examples["TavikPay.PDB"],
    "TAVIKCAT.PDB": examples["TavikCat.PDB"],
    "TavikDB.pdb": examples["TavikDB.PDB"],
  });
  const page = await kit.openPage();
  await kit.chooseFiles(page, filesIn(folder));
  const states = await databaseStates(page);
  check(DATABASE_NAMES.every((name) => states[name] === "found"), JSON.stringify(states));
  for (const format of FORMATS) await convertAndCompare(kit, page, examplesDir, format);
  await page.close();
});

test("only ASCII letter case is ignored in a database's name", async (kit) => {
  const examples = exampleDatabases();
  const cases = [
    ["tavikdb.pdb", "found"],
    ["tAVIKdb.PdB", "found"],
    ["Tavi\u212aDB.PDB", "missing"],  // KELVIN SIGN, which lower-cases to "k"
    ["TavıkDB.PDB", "missing"],       // dotless i
    ["TavikDB.PDB.bak", "missing"],
    ["TavikDB.PD", "missing"],
    [" TavikDB.PDB", "missing"],
  ];
  const page = await kit.openPage();
  for (const [name, expected] of cases) {
    const folder = makeFolder({
      "TavikWay.PDB": examples["TavikWay.PDB"],
      "TavikPay.PDB": examples["TavikPay.PDB"],
      "TavikCat.PDB": examples["TavikCat.PDB"],
      [name]: examples["TavikDB.PDB"],
    });
    await page.click("#clear-all").catch(() => {});
    await kit.chooseFiles(page, filesIn(folder));
    const state = (await databaseStates(page))["TavikDB.PDB"];
    check(state === expected, `"${name}" is ${state}, expected ${expected}`);
  }
  await page.close();
});

let largestFolder = null;
function largestSet() {
  if (largestFolder === null) {
    largestFolder = makeFolder({});
    makeLargestSet(makeExamples, largestFolder);
  }
  return largestFolder;
}

test("the largest set in every format equals the native output", async (kit) => {
  const folder = largestSet();
  const page = await kit.openPage();
  await kit.chooseFiles(page, databasesIn(folder));
  for (const format of FORMATS) {
    const result = await convertAndCompare(kit, page, folder, format);
    if (format === "sjis") await classicWarningMatches(page, folder, result.warning);
    // The time to the table drawn is web/page_benchmark.mjs's to tell.
    console.log(`     largest set, ${format}: the program took ${result.milliseconds} ms in the page`);
  }
  await page.close();
});

test("the classic format shows the table as Excel splits it and warns of the trips that split", async (kit) => {
  const page = await kit.openPage();
  await kit.chooseFiles(page, databasesIn(examplesDir));
  const classic = await convertAndCompare(kit, page, examplesDir, "sjis");
  await classicWarningMatches(page, examplesDir, classic.warning);
  // The warning's button converts to UTF-8, where nothing splits.
  await page.click("#convert-utf8");
  const result = await waitForResult(page);
  check(result.format === "utf8" && await page.$eval("#format-utf8", (radio) => radio.checked),
        "Convert to UTF-8 did not convert to UTF-8");
  check(result.warning === null, `a warning in UTF-8: ${result.warning}`);
  await checkSaved(kit, page, runNative(examplesDir, "utf8"), "utf8");
  await page.close();
});

test("the result matches the format on screen when it is switched 5 ms after Convert", async (kit) => {
  const page = await kit.openPage();
  await kit.chooseFiles(page, databasesIn(examplesDir));
  for (const [first, second] of [["sjis", "utf8"], ["utf8", "sjis"]]) {
    await chooseFormat(page, first);
    await watchReads(page, 300);
    await page.click("#convert");
    await sleep(5);
    const busy = await page.$eval("#convert", (button) => ({
      disabled: button.disabled, label: button.textContent,
      busy: document.getElementById("result").getAttribute("aria-busy"),
      message: document.getElementById("message").textContent,
    }));
    check(busy.disabled && busy.label.includes("Converting") && busy.busy === "true" &&
          busy.message.includes("変換しています"), `no busy state: ${JSON.stringify(busy)}`);
    await page.click(`#format-${second}`);
    const result = await waitForResult(page);
    await watchReads(page, 0);
    check(result.state === "done" && result.format === second,
          `${first} then ${second}: the result is in ${result.format}`);
    await checkSaved(kit, page, runNative(examplesDir, second), `${first} then ${second}`);
  }
  // Files chosen while a run reads others end that run: nothing is shown.
  await watchReads(page, 300);
  await page.click("#convert");
  await sleep(5);
  await kit.chooseFiles(page, databasesIn(examplesDir).slice(3));
  await sleep(600);
  const result = await resultState(page);
  check(result.state === "idle" && !result.saveOffered && !result.tableShown,
        `the run of the files chosen before shows: ${JSON.stringify(result)}`);
  check(!(await page.$eval("#convert", (button) => button.disabled)), "Convert stays off");
  await page.close();
});

test("a database replaced on disk after it was chosen is named, with choose the files again", async (kit) => {
  const examples = exampleDatabases();
  const folder = makeFolder(examples);
  const page = await kit.openPage();
  await kit.chooseFiles(page, databasesIn(folder));
  // Synced again: the trips file is written anew, shorter.
  await sleep(1100);
  fs.writeFileSync(path.join(folder, "TavikDB.PDB"), examples["TavikDB.PDB"].subarray(0, 200));
  const result = await convert(page, "sjis");
  if (result.state === "failed" && result.message !== "TavikDB.PDB を読み込めません。") {
    // The browser keeps the file as it was when chosen and cannot read it.
    check(result.message.startsWith("TavikDB.PDB を読めませんでした。") && result.message.includes("選び直して"),
          `message: ${result.message}`);
    check(result.english.includes("TavikDB.PDB could not be read") && result.english.includes("Choose the files again"),
          `English: ${result.english}`);
    check((await databaseStates(page))["TavikDB.PDB"] === "unreadable", "the list still says found");
    console.log(`     ${kit.name}: the replaced file cannot be read; the page asks to choose it again`);
  } else {
    // The browser reads the file as it is now, as the native program does.
    check(result.message === runNative(folder, "sjis").message, `message: ${result.message}`);
    console.log(`     ${kit.name}: the replaced file is read as it is now`);
  }
  // Chosen again, it is read as it is now.
  await kit.chooseFiles(page, [path.join(folder, "TavikDB.PDB")]);
  await refusalMatchesNative(kit, page, folder, "sjis", "TavikDB.PDB を読み込めません。");
  if (kit.name === "chromium") {
    // A folder dropped in Chromium is read again at Convert time, as it is
    // then (Firefox's drops are made in the page, from bytes).
    await page.click("#clear-all");
    await kit.dropFolder(page, folder);
    await sleep(1100);
    fs.writeFileSync(path.join(folder, "TavikDB.PDB"), examples["TavikDB.PDB"]);
    await convertAndCompare(kit, page, folder, "utf8");
  }
  await page.close();
});

test("an empty database is listed as empty and refused as the native program refuses it", async (kit) => {
  const folder = makeFolder({ ...exampleDatabases(), "TavikCat.PDB": Buffer.alloc(0) });
  const page = await kit.openPage();
  await kit.chooseFiles(page, filesIn(folder));
  const states = await databaseStates(page);
  check(states["TavikCat.PDB"] === "empty", JSON.stringify(states));
  check((await databaseTexts(page))["TavikCat.PDB"].includes("empty"), "the list does not say empty");
  await refusalMatchesNative(kit, page, folder, "sjis", "TavikCat.PDB を読み込めません。");
  await page.close();
});

test("every refusal of the program is shown with English beside it", async (kit) => {
  const examples = exampleDatabases();
  const cases = [
    [{ "TavikPay.PDB": undefined }, "TavikPay.PDB を開けません。", "TavikPay.PDB cannot be opened"],
    [{ "TavikDB.PDB": examples["TavikDB.PDB"].subarray(0, 100) }, "TavikDB.PDB を読み込めません。",
     "TavikDB.PDB cannot be read"],
    [{ "TavikWay.PDB": pdbFile(Array.from({ length: 100 }, (_, i) => [i + 1, "x"])) },
     "TavikWay.PDB のレコードが多すぎます。", "TavikWay.PDB holds too many records"],
    [{ "TavikCat.PDB": pdbFile([[1, "x".repeat(100)]]) }, "TavikCat.PDB に長すぎる文字列があります。",
     "TavikCat.PDB holds a text that is too long"],
  ];
  const page = await kit.openPage();
  for (const [changes, message, englishStart] of cases) {
    const files = { ...examples, ...changes };
    for (const [name, bytes] of Object.entries(files)) if (bytes === undefined) delete files[name];
    const folder = makeFolder(files);
    await page.click("#clear-all").catch(() => {});
    await kit.chooseFiles(page, filesIn(folder));
    const result = await refusalMatchesNative(kit, page, folder, "sjis", message);
    check(result.english.startsWith(englishStart), `"${message}" beside "${result.english}"`);
  }
  await page.close();
});

test("two files for one database and none of its exact name: the clash is named and what to do said", async (kit) => {
  const examples = exampleDatabases();
  const trips = examples["TavikDB.PDB"];
  delete examples["TavikDB.PDB"];
  const folder = makeFolder({ ...examples, "tavikdb.pdb": trips, "TAVIKDB.PDB": trips });
  const withoutTrips = makeFolder(examples);
  const page = await kit.openPage();
  await kit.chooseFiles(page, filesIn(folder));
  const states = await databaseStates(page);
  check(states["TavikDB.PDB"] === "duplicate", JSON.stringify(states));
  const text = (await databaseTexts(page))["TavikDB.PDB"];
  check(text.includes("tavikdb.pdb") && text.includes("TAVIKDB.PDB") && text.includes("letter case") &&
        text.includes("Choose the right one alone"), `the list says: ${text}`);
  await refusalMatchesNative(kit, page, withoutTrips, "sjis", "TavikDB.PDB を開けません。");
  // The right one chosen alone settles it.
  await kit.chooseFiles(page, [path.join(folder, "tavikdb.pdb")]);
  check((await databaseStates(page))["TavikDB.PDB"] === "found", "choosing one alone does not settle it");
  // Beside a file of the exact name, another letter case does not count.
  const withExact = makeFolder({ ...examples, "TavikDB.PDB": trips, "tavikdb.pdb": trips });
  await page.click("#clear-all");
  await kit.chooseFiles(page, filesIn(withExact));
  const exactStates = await databaseStates(page);
  check(exactStates["TavikDB.PDB"] === "found", JSON.stringify(exactStates));
  await page.close();
});

test("big files that are no database, or hold too many records, are refused after reading a little", async (kit) => {
  const examples = exampleDatabases();
  const cases = [
    // TavikDB.PDB of a gigabyte: its first bytes, and what the program says
    ["too many records", pdbFile(Array.from({ length: 1001 }, () => [1, ""])).subarray(0, 200), false],
    ["no database: a record list that points outside the file",
     Buffer.concat([Buffer.alloc(76), Buffer.from([0, 3, 0x80, 0, 0, 0])]), false],
    ["no records", Buffer.alloc(78), true],
    ["the example trips followed by a gigabyte of zeros", examples["TavikDB.PDB"], true],
  ];
  const page = await kit.openPage();
  for (const [what, start, accepted] of cases) {
    const folder = makeFolder({ ...examples, "TavikDB.PDB": Buffer.alloc(0) });
    sparseFile(folder, "TavikDB.PDB", start, GIBIBYTE);
    await page.click("#clear-all").catch(() => {});
    await kit.chooseFiles(page, filesIn(folder));
    await watchReads(page, 0);
    const native = runNative(folder, "utf8");
    check(native.ok === accepted, `${what}: the native program says ${native.message}`);
    const result = await convert(page, "utf8");
    const bytesRead = await page.evaluate(() => window.bytesRead);
    check(result.message === native.message, `${what}: "${result.message}", natively "${native.message}"`);
    if (accepted) await checkSaved(kit, page, native, what);
    check(bytesRead < 1024 * 1024, `${what}: the page read ${bytesRead} bytes`);
    console.log(`     ${what}: ${result.wallMilliseconds} ms, ${bytesRead} bytes read of 1 GiB`);
  }
  await page.close();
});

test("the keyboard alone reaches every control in order, converts with Enter, and focus goes to the result", async (kit) => {
  const page = await kit.openPage();
  await kit.chooseFiles(page, databasesIn(examplesDir));
  await page.evaluate(() => document.activeElement.blur());
  const order = [];
  for (let i = 0; i < 5; ++i) {
    await page.keyboard.press("Tab");
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  check(JSON.stringify(order) === JSON.stringify(["pick-folder", "pick-files", "clear-all", "format-xlsx", "convert"]),
        `focus order ${order.join(", ")}`);
  await page.keyboard.down("Shift");
  await page.keyboard.press("Tab");
  await page.keyboard.up("Shift");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  check(await page.$eval("#format-utf8", (radio) => radio.checked), "the arrow keys chose no format");
  await page.keyboard.press("Enter");
  const result = await waitForResult(page);
  check(result.state === "done", `Enter gave ${result.state}: ${result.message}`);
  check(await page.evaluate(() => document.activeElement.id) === "message",
        `focus is on ${await page.evaluate(() => document.activeElement.id || document.activeElement.tagName)}, not the result`);
  await page.keyboard.press("Tab");
  check(await page.evaluate(() => document.activeElement.id) === "save",
        "Tab from the result does not reach Save");
  const saved = await kit.downloadFrom(() => page.keyboard.press("Enter"));
  const native = runNative(examplesDir, "utf8");
  check(sameBytes(saved.bytes, native.csv),
        `the file saved with Enter differs: ${describeDifference(saved.bytes, native.csv)}`);
  await page.keyboard.press("Tab");
  check(await page.evaluate(() => document.activeElement.id) === "table-wrap",
        "Tab from Save does not reach the table");
  const before = await page.$eval("#table-wrap", (wrap) => wrap.scrollLeft);
  await page.keyboard.press("ArrowRight");
  await sleep(200);
  check(await page.$eval("#table-wrap", (wrap) => wrap.scrollLeft) > before || !(await page.$eval("#table-wrap", (wrap) => wrap.scrollWidth > wrap.clientWidth)),
        "the arrow key does not scroll the table");
  await page.close();
});

test("axe-core finds nothing before, during and after a conversion and after a refusal; English is marked", async (kit) => {
  const page = await kit.openPage();
  await accessible(page, "before anything is chosen");
  await kit.chooseFiles(page, databasesIn(largestSet()));
  await accessible(page, "with the files chosen");
  await watchReads(page, 2000);
  await page.click("#convert");
  await sleep(100);
  check((await resultState(page)).state === "converting", "the run ended before it was looked at");
  await accessible(page, "during a conversion");
  await waitForResult(page);
  await watchReads(page, 0);
  await accessible(page, "after a conversion in the format first offered");
  await convert(page, "utf8");
  await accessible(page, "after a UTF-8 conversion");
  const examples = exampleDatabases();
  const folder = makeFolder({ ...examples, "TavikDB.PDB": examples["TavikDB.PDB"].subarray(0, 100),
                              "tavikway.pdb": examples["TavikWay.PDB"] });
  await kit.chooseFiles(page, filesIn(folder));
  await convert(page, "sjis");
  await accessible(page, "after a refusal, with a letter-case clash listed");
  await page.close();
});

test("the phone: at 375 pixels nothing runs off the page, cells do not wrap, a trip is one line", async (kit) => {
  const page = await kit.openPage({ width: 375, height: 812 });
  await kit.chooseFiles(page, databasesIn(examplesDir));
  await convert(page, "utf8");
  const layout = await page.evaluate(() => {
    const wrap = document.getElementById("table-wrap");
    const rows = [...document.querySelectorAll("#trips tr[aria-rowindex]")];
    return {
      pageWidth: document.documentElement.scrollWidth,
      tallestRow: Math.max(...rows.map((row) => row.getBoundingClientRect().height)),
      headRow: document.querySelector("#trips thead tr").getBoundingClientRect().height,
      scrollsSideways: wrap.scrollWidth > wrap.clientWidth,
      narrowestCell: Math.min(...[...document.querySelectorAll("#trips td")]
        .filter((cell) => cell.textContent.length > 1)
        .map((cell) => cell.getBoundingClientRect().width)),
    };
  });
  check(layout.pageWidth <= 375, `the page is ${layout.pageWidth} pixels wide`);
  check(layout.tallestRow <= layout.headRow + 1, `a trip is ${layout.tallestRow} pixels tall, the header ${layout.headRow}`);
  check(layout.scrollsSideways, "the table does not scroll sideways");
  check(layout.narrowestCell >= 30, `a cell is ${layout.narrowestCell} pixels wide`);
  await accessible(page, "at 375 pixels");
  await page.close();
});

// What the page shows in `frame` where its scripts cannot run.
async function pageWithoutScripts(frame) {
  const shown = await frame.evaluate(() => ({
    text: document.body.innerText,
    mainShown: document.querySelector("main").getBoundingClientRect().height > 0,
    ready: document.body.dataset.ready ?? null,
  }));
  check(shown.ready === null, "the page's scripts ran");
  check(shown.text.includes("JavaScript がないと動きません") && shown.text.includes("This page needs JavaScript"),
        `the page says: ${shown.text.slice(0, 200)}`);
  check(!shown.mainShown, "the controls that need JavaScript are shown");
}

test("without JavaScript the page says it needs it", async (kit) => {
  // In a frame that may run no script, in either browser; the host page is
  // not the page, so it is opened outside the request watch.
  const host = path.join(scratch, `no-scripts-${kit.name}.html`);
  fs.writeFileSync(host, `<!doctype html><title>host</title><iframe sandbox src="${pageUrl}" width="1200" height="800"></iframe>`);
  const hostPage = await kit.browser.newPage();
  await hostPage.goto(pathToFileURL(host).href);
  await kit.waitFor(() => hostPage.frames().length === 2, "the page in its frame");
  const frame = hostPage.frames().find((candidate) => candidate.url() === pageUrl);
  await frame.waitForSelector("main", { timeout: WAIT_MS });
  await pageWithoutScripts(frame);
  await hostPage.close();
  // With JavaScript turned off in the browser, where it can be.
  if (kit.name === "chromium") {
    const page = await kit.openPage({ javaScript: false });
    await pageWithoutScripts(page.mainFrame());
    await page.close();
  }
});

// What the page shows where its program cannot start: the reason, how to
// tell, and Convert off.
async function saysProgramCannotStart(kit, page, reason, what) {
  const shown = await page.evaluate(() => ({
    hidden: document.getElementById("no-program").hidden,
    reason: document.getElementById("no-program").dataset.reason,
    text: document.getElementById("no-program").textContent,
  }));
  const words = { missing: "WebAssembly is turned off in this browser", refused: "This browser blocked WebAssembly" };
  check(!shown.hidden && shown.reason === reason && shown.text.includes(words[reason]) &&
        shown.text.includes("cannot start") && shown.text.includes("open this page in another browser"),
        `${what}: ${JSON.stringify(shown)}`);
  await kit.chooseFiles(page, databasesIn(examplesDir));
  check(await page.$eval("#convert", (button) => button.disabled), `${what}: Convert is on`);
  await accessible(page, `with WebAssembly ${what}`);
}

test("when WebAssembly is missing or refused the page says which, raises no error, and Convert stays off", async (kit) => {
  const breakers = {
    missing: () => { delete window.WebAssembly; },
    refused: () => {
      WebAssembly.instantiate = () => Promise.reject(new Error("refused"));
      WebAssembly.instantiateStreaming = () => Promise.reject(new Error("refused"));
    },
  };
  for (const [what, breaker] of Object.entries(breakers)) {
    // Page errors count: none may be raised.
    const page = await kit.openPage({ beforeScripts: breaker, ready: "failed" });
    await saysProgramCannotStart(kit, page, what, what);
    await page.close();
  }
});

test("with WebAssembly turned off in the browser itself the page says so and raises no error", async (kit) => {
  // Chromium without its compilers (--jitless) has no WebAssembly; Firefox
  // has a preference for it.
  const launch = kit.name === "chromium"
    ? launchChromium({ scratch: path.join(scratch, "chromium-jitless"), pageUrl, waitMs: WAIT_MS, args: ["--js-flags=--jitless"] })
    : launchFirefox({ scratch: path.join(scratch, "firefox-no-wasm"), pageUrl, waitMs: WAIT_MS,
                      prefs: { "javascript.options.wasm": false } });
  const off = await launch;
  try {
    const page = await off.openPage({ ready: "failed" });
    await saysProgramCannotStart(off, page, "missing", "turned off");
    await page.close();
    const { errors, requests } = off.trouble();
    check(errors.length === 0, `page errors: ${errors.join("; ")}`);
    check(requests.length === 0, `requests: ${requests.join(", ")}`);
  } finally {
    await off.close();
  }
});

// The page's result area: whether its message went blank at any moment
// from now on (read back by blankSeen).
async function watchForBlank(page) {
  await page.evaluate(() => {
    window.blankSeen = false;
    window.blankWatch?.disconnect();
    const message = document.getElementById("message-ja");
    window.blankWatch = new MutationObserver(() => {
      if (message.textContent === "") window.blankSeen = true;
    });
    window.blankWatch.observe(document.getElementById("result"), { subtree: true, childList: true, characterData: true });
  });
}

const blankSeen = (page) => page.evaluate(() => window.blankSeen);

test("a format change 100 ms and 1 s after the result converts again in the new format, never leaving the result blank", async (kit) => {
  const folder = makeFolder(exampleDatabases());
  const page = await kit.openPage();
  await kit.chooseFiles(page, databasesIn(folder));
  await convert(page, "sjis");
  for (const [delay, format] of [[100, "utf8"], [1000, "sjis"], [100, "utf8"]]) {
    await sleep(delay);
    await watchForBlank(page);
    await page.click(`#format-${format}`);
    const result = await waitForResult(page);
    check(result.state === "done" && result.format === format,
          `${delay} ms after the result, ${format}: ${JSON.stringify(result)}`);
    check(!(await blankSeen(page)), `${delay} ms after the result, ${format}: the message went blank`);
    const native = runNative(folder, format);
    await checkSaved(kit, page, native, `${format} after ${delay} ms`);
    await tableMatches(page, native.csv, format);
  }
  // The files gone since: the change says so, as Convert does.
  fs.rmSync(path.join(folder, "TavikDB.PDB"));
  await watchForBlank(page);
  await page.click("#format-sjis");
  const gone = await waitForResult(page);
  check(gone.state === "failed" && gone.message.startsWith("TavikDB.PDB を読めませんでした。") &&
        gone.english.includes("Choose the files again"), `the file removed: ${JSON.stringify(gone)}`);
  check(!(await blankSeen(page)), "the message went blank before the refusal");
  // New files clear the result with a line that says why.
  await kit.chooseFiles(page, databasesIn(examplesDir));
  const cleared = await resultState(page);
  check(cleared.state === "idle" && !cleared.saveOffered && cleared.message.includes("前の結果を消しました") &&
        cleared.english.includes("Press Convert"), `after a new pick: ${JSON.stringify(cleared)}`);
  await page.close();
});

// `name` in `folder` given the time `when`.
function setTime(folder, name, when) {
  fs.utimesSync(path.join(folder, name), when, when);
}

// The time as the page writes it, in this computer's time zone.
function pageTime(when) {
  const two = (n) => String(n).padStart(2, "0");
  return `${when.getFullYear()}-${two(when.getMonth() + 1)}-${two(when.getDate())} ${two(when.getHours())}:${two(when.getMinutes())}`;
}

test("two files of the same name chosen together are both described, the newer named, and none is used", async (kit) => {
  const examples = exampleDatabases();
  const older = makeFolder(examples);
  const newer = makeFolder({ "TavikDB.PDB": examples["TavikDB.PDB"].subarray(0, 100) });
  const olderTime = new Date(2026, 2, 1, 9, 30);
  const newerTime = new Date(2026, 5, 12, 18, 5);
  setTime(older, "TavikDB.PDB", olderTime);
  setTime(newer, "TavikDB.PDB", newerTime);
  const page = await kit.openPage();
  // As from a search: the file dialog gives no folder.
  await kit.chooseFiles(page, [...databasesIn(older), path.join(newer, "TavikDB.PDB")]);
  check((await databaseStates(page))["TavikDB.PDB"] === "duplicate", JSON.stringify(await databaseStates(page)));
  const text = (await databaseTexts(page))["TavikDB.PDB"];
  const olderSize = examples["TavikDB.PDB"].length.toLocaleString("en-US");
  check(text.includes("同じ名前のファイルが 2 つ") && text.includes("2 files of the same name") &&
        text.includes(`${olderSize} bytes, ${pageTime(olderTime)}`) && text.includes(`100 bytes, ${pageTime(newerTime)}`) &&
        text.includes("does not tell which folder") && text.includes(`newer one (of ${pageTime(newerTime)})`) &&
        text.includes("Choose the one to keep alone"),
        `the list says: ${text}`);
  check(!text.includes("letter case"), `the list speaks of letter case: ${text}`);
  const summary = await page.$eval("#pick-summary", (line) => line.textContent);
  check(summary.includes("3 of 4 found") && summary.includes("TavikDB.PDB"), `the summary says: ${summary}`);
  const { "TavikDB.PDB": trips, ...lists } = examples;
  await refusalMatchesNative(kit, page, makeFolder(lists), "sjis", "TavikDB.PDB を開けません。");
  await page.close();
});

test("two folders dropped together are two places: both named, none used, and Convert stays off", async (kit) => {
  // Two users' backup folders, of one name.
  const above = makeFolder({ Alice: { Backup: exampleDatabases() }, Bob: { Backup: exampleDatabases() } });
  const page = await kit.openPage();
  await kit.dropFolder(page, [path.join(above, "Alice", "Backup"), path.join(above, "Bob", "Backup")]);
  const states = await databaseStates(page);
  check(DATABASE_NAMES.every((name) => states[name] === "missing"), JSON.stringify(states));
  const note = await page.$eval("#folder-note", (element) => (element.hidden ? "" : element.textContent));
  check(note.includes("Backup [1], Backup [2]") && note.includes("2 dropped folders hold databases") &&
        note.includes("choose the one to use alone"), `the note says: ${note}`);
  check(await page.$eval("#convert", (button) => button.disabled), "Convert is on with nothing chosen");
  // Two folders of which one holds databases: that one is used, and named.
  const other = makeFolder({ "notes.txt": Buffer.from("x") });
  await kit.dropFolder(page, [other, path.join(above, "Bob")]);
  const named = await page.$eval("#folder-note", (element) => (element.hidden ? "" : element.textContent));
  check(named.includes("Bob/Backup"), `the note says: ${named}`);
  await convertAndCompare(kit, page, path.join(above, "Bob", "Backup"), "utf8");
  await page.close();
});

// Bytes that look like nothing: the same for every run.
function noiseBytes(length, seed) {
  const bytes = Buffer.alloc(length);
  let state = seed;
  for (let i = 0; i < length; ++i) {
    state = (state * 1103515245 + 12345) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

test("a trip database of zeros says that it holds no trip; one of random bytes is listed as refused, with what to do", async (kit) => {
  const examples = exampleDatabases();
  const page = await kit.openPage();
  for (const [what, size] of [["100 bytes of zeros", 100], ["2 GiB of zeros", 2 * GIBIBYTE]]) {
    const folder = makeFolder({ ...examples, "TavikDB.PDB": Buffer.alloc(0) });
    sparseFile(folder, "TavikDB.PDB", Buffer.alloc(0), size);
    await page.click("#clear-all").catch(() => {});
    await kit.chooseFiles(page, databasesIn(folder));
    const native = runNative(folder, "sjis");
    check(native.ok, `${what}: the native program says ${native.message}`);
    const result = await convert(page, "sjis");
    check(result.state === "done" && result.message === native.message, `${what}: ${JSON.stringify(result)}`);
    check(result.hint !== null && result.hint.includes("TavikDB.PDB には記録が 1 件もありません") &&
          result.hint.includes("TavikDB.PDB holds no trip at all") && result.hint.includes("right file"),
          `${what}: the hint says ${result.hint}`);
    await checkSaved(kit, page, native, what);
  }
  const folder = makeFolder({ ...examples, "TavikDB.PDB": noiseBytes(4096, 27) });
  await page.click("#clear-all");
  await kit.chooseFiles(page, databasesIn(folder));
  const native = runNative(folder, "sjis");
  const result = await refusalMatchesNative(kit, page, folder, "sjis", native.message);
  check((await databaseStates(page))["TavikDB.PDB"] === "refused", JSON.stringify(await databaseStates(page)));
  const line = (await databaseTexts(page))["TavikDB.PDB"];
  check(!line.includes("✓") && line.includes(readRefusal(native.message)), `the list says: ${line}`);
  check(result.hint !== null && result.hint.includes("選び直して") && result.hint.includes("choose it again"),
        `the hint says ${result.hint}`);
  // Another format converts again, and the refusal stays listed.
  await page.click("#format-utf8");
  const again = await waitForResult(page);
  check(again.state === "failed" && again.format === "utf8", JSON.stringify(again));
  check((await databaseStates(page))["TavikDB.PDB"] === "refused", "the refusal is no longer listed");
  await page.close();
});

// The words the list uses for the program's refusal `message`.
function readRefusal(message) {
  if (message.endsWith("を読み込めません。")) return "cannot be read";
  if (message.endsWith("のレコードが多すぎます。")) return "holds too many records";
  throw new Error(`not a refusal of a damaged database: ${message}`);
}

// The table's geometry: its box, its last header cell, the cells whose text
// is cut, the caption, the cue.
async function tableLayout(page) {
  return page.evaluate(() => {
    const wrap = document.getElementById("table-wrap");
    const box = wrap.getBoundingClientRect();
    const heads = [...document.querySelectorAll("#trips th")];
    const caption = document.getElementById("trips-caption");
    return {
      boxRight: box.left + wrap.clientWidth,
      lastHeadRight: heads.at(-1).getBoundingClientRect().right,
      windowWidth: window.innerWidth,
      emptyHeads: heads.filter((head) => head.textContent.trim() === "").length,
      cut: [...document.querySelectorAll("#trips th, #trips td")]
        .filter((cell) => cell.scrollWidth > cell.clientWidth + 1).map((cell) => cell.textContent),
      captionRight: caption.getBoundingClientRect().right,
      captionCut: caption.scrollWidth > caption.clientWidth + 1,
      hint: !document.getElementById("more-columns").hidden,
      shadow: document.getElementById("table-frame").classList.contains("more-right"),
      columns: heads.length,
    };
  });
}

test("the whole table: at 1280 pixels every column of the examples on screen; at 375 a cue until the last; every header named", async (kit) => {
  const page = await kit.openPage({ width: 1280, height: 800 });
  await kit.chooseFiles(page, databasesIn(examplesDir));
  await convert(page, "sjis");
  const wide = await tableLayout(page);
  check(wide.columns === 12, `${wide.columns} columns: the examples' split trip adds none`);
  check(wide.lastHeadRight <= wide.boxRight + 1 && wide.boxRight <= wide.windowWidth,
        `the last column ends at ${wide.lastHeadRight}, the box at ${wide.boxRight}`);
  check(wide.emptyHeads === 0, `${wide.emptyHeads} header cells without text`);
  check(wide.cut.length === 0, `cells cut: ${wide.cut.join(" | ")}`);
  check(!wide.hint && !wide.shadow, "a cue for columns that are all in view");
  await accessible(page, "at 1280 pixels with the Shift_JIS table");
  await page.setViewport({ width: 375, height: 812 });
  await sleep(300);
  const narrow = await tableLayout(page);
  check(narrow.hint && narrow.shadow, `no cue at 375 pixels: ${JSON.stringify(narrow)}`);
  check(!narrow.captionCut && narrow.captionRight <= 375, `the caption is cut: ${JSON.stringify(narrow)}`);
  await accessible(page, "at 375 pixels with the Shift_JIS table");
  await page.$eval("#table-wrap", (wrap) => { wrap.scrollLeft = wrap.scrollWidth; });
  await sleep(300);
  const scrolled = await tableLayout(page);
  check(!scrolled.shadow, "the shadow stays at the end of the table");
  await page.close();
});

test("a line break in a UTF-8 cell is shown as a mark, the row one line", async (kit) => {
  const page = await kit.openPage();
  await kit.chooseFiles(page, databasesIn(examplesDir));
  await convert(page, "utf8");
  const marked = await page.$$eval("#trips td", (cells) => cells.filter((cell) => cell.querySelector(".line-break"))
    .map((cell) => cell.textContent));
  const expected = expectedTable(runNative(examplesDir, "utf8").csv).rows.flat().filter((field) => /[\r\n]/.test(field));
  check(expected.length > 0, "the examples hold no line break");
  check(JSON.stringify(marked) === JSON.stringify(expected.map((field) => field.replace(/\r\n|\r|\n/g, "↵"))),
        `marked cells ${JSON.stringify(marked)}`);
  await page.close();
});

test("a dropped folder of many other files is counted on screen while it is read, then summed up", async (kit) => {
  const others = Object.fromEntries(Array.from({ length: 2000 }, (_, i) => [`memo${i}.txt`, Buffer.from("x")]));
  const folder = makeFolder({ ...others, ...exampleDatabases() });
  const page = await kit.openPage();
  await page.evaluate(() => {
    window.summaries = [];
    const summary = document.getElementById("pick-summary");
    new MutationObserver(() => window.summaries.push(summary.textContent))
      .observe(summary, { childList: true, subtree: true, characterData: true });
  });
  await kit.dropFolder(page, folder);
  const summaries = await page.evaluate(() => window.summaries);
  check(summaries.some((text) => /フォルダーを読んでいます… [\d,]+ 個/.test(text) && /Reading the folder… [\d,]+ entries/.test(text)),
        `no count while reading: ${JSON.stringify(summaries.slice(0, 3))}`);
  check(summaries.at(-1).includes("4 found"), `the line ends as ${summaries.at(-1)}`);
  await page.close();
});

// Whether the pick summary lies inside the window as it is.
async function summaryInView(page) {
  return page.$eval("#pick-summary", (line) => {
    const box = line.getBoundingClientRect();
    return { text: line.textContent, inView: box.top >= 0 && box.bottom <= window.innerHeight, scrollY: window.scrollY };
  });
}

test("after a pick a line beside the buttons says what was found, in view at 1280×800 and at 375 pixels", async (kit) => {
  for (const [width, height] of [[1280, 800], [375, 667]]) {
    const page = await kit.openPage({ width, height });
    await kit.chooseFiles(page, databasesIn(examplesDir));
    const all = await summaryInView(page);
    check(all.inView && all.text.includes("4 つ見つかりました") && all.text.includes("4 found"),
          `${width}: ${JSON.stringify(all)}`);
    check(all.scrollY === 0, `at ${width}×${height} the page scrolled to ${all.scrollY}`);
    await page.click("#clear-all");
    await page.evaluate(() => window.scrollTo(0, 0));
    await kit.chooseFiles(page, databasesIn(examplesDir).filter((file) => !file.endsWith("TavikCat.PDB")));
    const some = await summaryInView(page);
    check(some.inView && some.scrollY === 0 && some.text.includes("3 つ見つかりました") && some.text.includes("Missing: TavikCat.PDB"),
          `${width}: ${JSON.stringify(some)}`);
    await page.close();
  }
  // A folder far above the databases: where to look, and nothing to convert.
  const page = await kit.openPage({ width: 1280, height: 800 });
  await kit.chooseFolder(page, makeFolder({ Palm: { Alice: { Backup: exampleDatabases() } } }));
  const none = await summaryInView(page);
  check(none.inView && none.text.includes("Backup フォルダー") && none.text.includes("Choose the Backup folder, or the folder that holds it"),
        JSON.stringify(none));
  check(await page.$eval("#convert", (button) => button.disabled), "Convert is on with no database found");
  await kit.chooseFiles(page, databasesIn(examplesDir));
  check(!(await page.$eval("#convert", (button) => button.disabled)), "Convert stays off once the databases are found");
  await page.close();
});

// ------------------------------------------------------------------- run

for (const browserName of browserNames) {
  const launch = { chromium: launchChromium, firefox: launchFirefox }[browserName];
  if (launch === undefined) throw new Error(`unknown browser ${browserName}`);
  describe(browserName, () => {
    let kit = null;
    before(async () => {
      kit = await launch({ scratch: path.join(scratch, browserName), pageUrl, waitMs: WAIT_MS });
      console.log(`== ${kit.name} ${kit.version}`);
    });
    after(async () => {
      if (kit !== null) await kit.close();
    });
    for (const { name, body, only } of tests) {
      it(name, { skip: only !== null && only !== browserName }, () => body(kit));
    }
    it("the page made no request besides itself and its data: URL", () => {
      const { requests } = kit.trouble();
      check(requests.length === 0, `requests: ${requests.join(", ")}`);
    });
    it("the page raised no error", () => {
      const { errors } = kit.trouble();
      check(errors.length === 0, `errors: ${errors.join("; ")}`);
    });
  });
}

after(() => fs.rmSync(scratch, { recursive: true, force: true }));

// The web page in a real browser: tavik2csv.html opened from disk in
// headless Chromium and used as a person would, by picking or dropping the
// databases, choosing a format, converting and saving. Every file the Save
// button delivers must be byte for byte what the command-line program
// writes for the same databases and format.
//
//   node web/browser_test.mjs PAGE NATIVE_TAVIK2CSV MAKE_EXAMPLES EXAMPLES_DIR
//
// Also writes a screenshot of the converted examples to doc/web-page.png.
// Prints one line per check and exits with status 1 when any fails.

import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import puppeteer from "puppeteer-core";

const DATABASE_NAMES = ["TavikWay.PDB", "TavikPay.PDB", "TavikCat.PDB", "TavikDB.PDB"];
const FORMATS = ["sjis", "utf8"];
const PAGE_SIZE_LIMIT = 500 * 1024;
const WAIT_MS = 30000;
const SCREENSHOT = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "doc",
                             "web-page.png");

const [pageArgument, nativeProgram, makeExamples, examplesArgument] = process.argv.slice(2);
if (examplesArgument === undefined) {
  console.error("usage: node web/browser_test.mjs PAGE NATIVE_TAVIK2CSV MAKE_EXAMPLES EXAMPLES_DIR");
  process.exit(2);
}
const pagePath = path.resolve(pageArgument);
const pageUrl = pathToFileURL(pagePath).href;
const examplesDir = path.resolve(examplesArgument);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "tavik2csv-web-"));
const sjis = new TextDecoder("shift_jis");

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

// ---------------------------------------------------------- native program

let nativeRuns = 0;

function runNative(folder, format) {
  const output = path.join(scratch, `native-${++nativeRuns}.csv`);
  const run = spawnSync(nativeProgram, [`-i:${folder}`, `-o:${output}`, `-f:${format}`]);
  if (run.error) throw new Error(`cannot run ${nativeProgram}: ${run.error.message}`);
  return {
    ok: run.status === 0,
    message: sjis.decode(run.stdout).replace(/\r\n$/, ""),
    csv: fs.existsSync(output) ? fs.readFileSync(output) : Buffer.alloc(0),
  };
}

// What the page's table must show for a native CSV file: a UTF-8 file (it
// starts with a byte-order mark) read as a standard CSV file, the classic
// file split at each CR LF and comma.
function expectedTable(csv) {
  if (csv[0] === 0xef && csv[1] === 0xbb && csv[2] === 0xbf) {
    const text = csv.subarray(3).toString("utf8");
    const rows = [];
    let row = [];
    const field = /(?:"((?:[^"]|"")*)"|([^,"\r\n]*))(,|\r\n|\n|$)/y;
    while (field.lastIndex < text.length) {
      const start = field.lastIndex;
      const match = field.exec(text);
      if (match === null || field.lastIndex === start) throw new Error("malformed UTF-8 CSV");
      row.push(match[1] !== undefined ? match[1].replaceAll('""', '"') : match[2]);
      if (match[3] !== ",") {
        rows.push(row);
        row = [];
      }
    }
    return { source: "utf8", rows };
  }
  const lines = sjis.decode(csv).split("\r\n");
  if (lines.at(-1) === "") lines.pop();
  return { source: "sjis", rows: lines.map((line) => line.split(",")) };
}

// ----------------------------------------------------------------- browser

const userDataDir = path.join(scratch, "profile");
const downloadDir = path.join(scratch, "downloads");
fs.mkdirSync(downloadDir);
const runningAsRoot = typeof process.getuid === "function" && process.getuid() === 0;
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  userDataDir,
  args: [
    ...(runningAsRoot ? ["--no-sandbox"] : []),
    "--headless", "--disable-gpu", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run",
  ],
}).catch((error) => {
  console.log(`FAIL cannot start Chromium: ${error.message}`);
  process.exit(1);
});

// Every download of the browser, by its id.
const downloads = new Map();
const browserSession = await browser.target().createCDPSession();
await browserSession.send("Browser.setDownloadBehavior",
                          { behavior: "allowAndName", downloadPath: downloadDir, eventsEnabled: true });
browserSession.on("Browser.downloadWillBegin", (event) => {
  downloads.set(event.guid, { name: event.suggestedFilename, state: "inProgress" });
});
browserSession.on("Browser.downloadProgress", (event) => {
  const download = downloads.get(event.guid);
  if (download !== undefined) download.state = event.state;
});

// Everything any page asked for that is neither the page itself nor an
// embedded data: URL, and everything the page's own security policy blocked.
const forbiddenRequests = [];
const pageErrors = [];

function isAllowedUrl(url) {
  return url === pageUrl || url.startsWith("data:");
}

async function watchRequests(page, into) {
  const session = await page.createCDPSession();
  await session.send("Network.enable");
  session.on("Network.requestWillBeSent", (event) => {
    if (!isAllowedUrl(event.request.url)) into.push(event.request.url);
  });
  session.on("Network.webSocketCreated", (event) => into.push(`websocket ${event.url}`));
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    if (isAllowedUrl(request.url())) {
      request.continue();
    } else {
      into.push(request.url());
      request.abort();
    }
  });
  await page.exposeFunction("reportBlockedRequest", (url) => into.push(`blocked ${url}`));
  await page.evaluateOnNewDocument(() => {
    document.addEventListener("securitypolicyviolation",
                              (event) => window.reportBlockedRequest(event.blockedURI));
  });
}

async function openPage() {
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 900 });
  await watchRequests(page, forbiddenRequests);
  page.on("pageerror", (error) => pageErrors.push(error.message));
  await page.goto(pageUrl);
  await page.waitForSelector("body[data-ready=true]", { timeout: WAIT_MS });
  return page;
}

async function waitFor(predicate, what) {
  const deadline = Date.now() + WAIT_MS;
  while (!predicate()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Picks files with the "Choose files" button's input, as the file dialog
// would, and waits for the page to list the four databases.
async function chooseFiles(page, files) {
  await page.$eval("#databases", (list) => list.replaceChildren());
  const input = await page.$("#files-input");
  await input.uploadFile(...files);
  await page.waitForFunction(() => document.querySelectorAll("#databases li").length === 4,
                             { timeout: WAIT_MS });
}

async function chooseFolder(page, folder) {
  await page.$eval("#databases", (list) => list.replaceChildren());
  const input = await page.$("#folder-input");
  await input.uploadFile(folder);
  await page.waitForFunction(() => document.querySelectorAll("#databases li").length === 4,
                             { timeout: WAIT_MS });
}

// Drags `folder` from outside the browser onto the drop zone.
async function dropFolder(page, folder) {
  await page.$eval("#databases", (list) => list.replaceChildren());
  const session = await page.createCDPSession();
  const box = await (await page.$("#drop-zone")).boundingBox();
  const data = { items: [], files: [folder], dragOperationsMask: 1 };
  for (const type of ["dragEnter", "dragOver", "drop"]) {
    await session.send("Input.dispatchDragEvent",
                       { type, x: box.x + box.width / 2, y: box.y + box.height / 2, data });
  }
  await page.waitForFunction(
    () => document.querySelectorAll("#databases li").length === 4 ||
          !document.getElementById("drop-problem").hidden,
    { timeout: WAIT_MS });
}

async function databaseStates(page) {
  return page.$$eval("#databases li",
                     (items) => Object.fromEntries(items.map((li) => [li.dataset.database,
                                                                      li.dataset.state])));
}

async function waitForResult(page) {
  await page.waitForSelector("#result[data-state=done], #result[data-state=failed]",
                             { timeout: WAIT_MS });
  return page.$eval("#result", (result) => ({
    state: result.dataset.state,
    milliseconds: Number(result.dataset.milliseconds),
    message: document.getElementById("message").textContent,
    saveOffered: !document.getElementById("save").hidden,
    tableShown: !document.getElementById("table-wrap").hidden,
  }));
}

async function convert(page, format) {
  await page.click(`#format-${format}`);
  const start = Date.now();
  await page.click("#convert");
  const result = await waitForResult(page);
  result.wallMilliseconds = Date.now() - start;
  return result;
}

// Runs `action` and returns the one download it starts: its file name and
// its bytes.
async function downloadFrom(action) {
  const before = new Set(downloads.keys());
  await action();
  let guid;
  await waitFor(() => {
    guid = [...downloads.keys()].find((key) => !before.has(key));
    return guid !== undefined && downloads.get(guid).state !== "inProgress";
  }, "a download");
  const download = downloads.get(guid);
  if (download.state !== "completed") throw new Error(`download ${download.state}`);
  return { name: download.name, bytes: fs.readFileSync(path.join(downloadDir, guid)) };
}

async function startsNoDownload(action) {
  const before = downloads.size;
  await action();
  await new Promise((resolve) => setTimeout(resolve, 1000));
  return downloads.size === before;
}

async function shownTable(page) {
  return page.$eval("#trips", (table) => ({
    source: table.dataset.source,
    rows: Array.from(table.querySelectorAll("tr"),
                     (row) => Array.from(row.cells, (cell) => cell.textContent)),
  }));
}

// ------------------------------------------------------------------ checks

const failures = [];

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

// Converts what the page holds in `format`, saves it and checks the file,
// the message and the table against the native program run on `folder`.
async function convertAndCompare(page, folder, format) {
  const native = runNative(folder, format);
  check(native.ok, `the native program refused ${folder}: ${native.message}`);
  const result = await convert(page, format);
  check(result.state === "done", `${format}: the page refused: ${result.message}`);
  check(result.message === native.message,
        `${format}: message "${result.message}", the native program's "${native.message}"`);
  const saved = await downloadFrom(() => page.click("#save"));
  check(saved.name === "Tavik.csv", `${format}: saved as ${saved.name}`);
  check(sameBytes(saved.bytes, native.csv),
        `${format}: saved file differs: ${describeDifference(saved.bytes, native.csv)}`);

  const display = runNative(folder, "utf8");
  const expected = expectedTable(display.csv);
  const table = await shownTable(page);
  check(table.source === expected.source,
        `${format}: table made from the ${table.source} file, expected the ${expected.source} one`);
  const width = Math.max(...expected.rows.map((row) => row.length));
  const padded = expected.rows.map((row) => [...row, ...Array(width - row.length).fill("")]);
  check(JSON.stringify(table.rows) === JSON.stringify(padded),
        `${format}: table differs from the CSV file: shown ${JSON.stringify(table.rows.slice(0, 3))}…`);
  return result;
}

async function refusalMatchesNative(page, folder, format, expectedMessage) {
  const native = runNative(folder, format);
  check(!native.ok, "the native program accepted a set it must refuse");
  check(native.message === expectedMessage,
        `the native program says "${native.message}", expected "${expectedMessage}"`);
  const result = await convert(page, format);
  check(result.state === "failed", `the page accepted the set (${result.message})`);
  check(result.message === native.message,
        `message "${result.message}", the native program's "${native.message}"`);
  check(!result.saveOffered, "a file is offered after the refusal");
  check(!result.tableShown, "a table is shown after the refusal");
  check(await startsNoDownload(() => page.$eval("#save", (button) => button.click())),
        "the hidden Save button still delivers a file");
}

const tests = [];
function test(name, body) {
  tests.push({ name, body });
}

test("the page is one file under 500 KB", async () => {
  const size = fs.statSync(pagePath).size;
  check(size < PAGE_SIZE_LIMIT, `${size} bytes`);
  console.log(`     page size: ${(size / 1024).toFixed(0)} KB`);
});

test("the request watch sees a request the page must not make", async () => {
  // The watch itself, on a page that tries: otherwise a silent watch
  // would pass every page.
  const caught = [];
  const page = await browser.newPage();
  await watchRequests(page, caught);
  await page.goto(pageUrl);
  await page.waitForSelector("body[data-ready=true]", { timeout: WAIT_MS });
  await page.evaluate(() => {
    const image = document.createElement("img");
    image.src = "http://127.0.0.1:9/probe.png";
    document.body.append(image);
    fetch("http://127.0.0.1:9/probe").catch(() => {});
  });
  await waitFor(() => caught.length >= 2, "the probe requests to be seen");
  await page.close();
});

test("the examples, picked as files, in both formats equal the native output", async () => {
  const page = await openPage();
  await chooseFiles(page, DATABASE_NAMES.map((name) => path.join(examplesDir, name)));
  const states = await databaseStates(page);
  check(DATABASE_NAMES.every((name) => states[name] === "found"), JSON.stringify(states));
  for (const format of FORMATS) {
    await convertAndCompare(page, examplesDir, format);
    if (format === "sjis") {
      fs.mkdirSync(path.dirname(SCREENSHOT), { recursive: true });
      await page.screenshot({ path: SCREENSHOT });
    }
  }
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

test("a backup folder, picked with Choose folder, converts like the native program", async () => {
  const folder = backupFolder();
  const page = await openPage();
  await chooseFolder(page, folder);
  const states = await databaseStates(page);
  check(DATABASE_NAMES.every((name) => states[name] === "found"), JSON.stringify(states));
  await convertAndCompare(page, folder, "sjis");
  await page.close();
});

test("a backup folder dropped on the page converts like the native program", async () => {
  const folder = backupFolder();
  const page = await openPage();
  await dropFolder(page, folder);
  check(await page.$eval("#drop-problem", (problem) => problem.hidden),
        "the page could not read the dropped folder");
  const states = await databaseStates(page);
  check(DATABASE_NAMES.every((name) => states[name] === "found"), JSON.stringify(states));
  await convertAndCompare(page, folder, "utf8");
  await page.close();
});

test("databases named in any ASCII letter case are found and converted", async () => {
  const examples = exampleDatabases();
  const folder = makeFolder({
    "TavikWay.pdb": examples["TavikWay.PDB"],
    "tavikpay.pdb": examples["TavikPay.PDB"],
    "TAVIKCAT.PDB": examples["TavikCat.PDB"],
    "TavikDB.pdb": examples["TavikDB.PDB"],
  });
  const page = await openPage();
  await chooseFiles(page, filesIn(folder));
  const states = await databaseStates(page);
  check(DATABASE_NAMES.every((name) => states[name] === "found"), JSON.stringify(states));
  for (const format of FORMATS) await convertAndCompare(page, examplesDir, format);
  await page.close();
});

test("only ASCII letter case is ignored in a database's name", async () => {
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
  const page = await openPage();
  for (const [name, expected] of cases) {
    const folder = makeFolder({
      "TavikWay.PDB": examples["TavikWay.PDB"],
      "TavikPay.PDB": examples["TavikPay.PDB"],
      "TavikCat.PDB": examples["TavikCat.PDB"],
      [name]: examples["TavikDB.PDB"],
    });
    await chooseFiles(page, filesIn(folder));
    const state = (await databaseStates(page))["TavikDB.PDB"];
    check(state === expected, `"${name}" is ${state}, expected ${expected}`);
  }
  await page.close();
});

test("the largest set in both formats equals the native output", async () => {
  const folder = makeFolder({});
  const made = spawnSync(makeExamples, ["--largest", folder]);
  check(made.status === 0, `make_examples --largest failed: ${made.stderr}`);
  const page = await openPage();
  await chooseFiles(page, DATABASE_NAMES.map((name) => path.join(folder, name)));
  for (const format of FORMATS) {
    const result = await convertAndCompare(page, folder, format);
    console.log(`     largest set, ${format}: the conversion took ${result.milliseconds} ms in ` +
                `the page, ${result.wallMilliseconds} ms from Convert to the table shown`);
  }
  await page.close();
});

test("a cut-short TavikDB.PDB is refused by name and no file is offered", async () => {
  const examples = exampleDatabases();
  const folder = makeFolder({ ...examples, "TavikDB.PDB": examples["TavikDB.PDB"].subarray(0, 100) });
  const page = await openPage();
  // A good conversion first: its file must not stay on offer.
  await chooseFiles(page, DATABASE_NAMES.map((name) => path.join(examplesDir, name)));
  await convertAndCompare(page, examplesDir, "sjis");
  await chooseFiles(page, filesIn(folder));
  for (const format of FORMATS) {
    await refusalMatchesNative(page, folder, format, "TavikDB.PDB を読み込めません。");
  }
  await page.close();
});

test("a missing database is listed as missing and named by the refusal", async () => {
  const examples = exampleDatabases();
  delete examples["TavikPay.PDB"];
  const folder = makeFolder(examples);
  const page = await openPage();
  await chooseFiles(page, filesIn(folder));
  const states = await databaseStates(page);
  check(JSON.stringify(states) === JSON.stringify({
    "TavikWay.PDB": "found", "TavikPay.PDB": "missing", "TavikCat.PDB": "found",
    "TavikDB.PDB": "found",
  }), JSON.stringify(states));
  await refusalMatchesNative(page, folder, "sjis", "TavikPay.PDB を開けません。");
  await page.close();
});

test("two files for one database and none of its exact name are treated as missing", async () => {
  const examples = exampleDatabases();
  const trips = examples["TavikDB.PDB"];
  delete examples["TavikDB.PDB"];
  const folder = makeFolder({ ...examples, "tavikdb.pdb": trips, "TAVIKDB.PDB": trips });
  const withoutTrips = makeFolder(examples);
  const page = await openPage();
  await chooseFiles(page, filesIn(folder));
  const states = await databaseStates(page);
  check(states["TavikDB.PDB"] === "duplicate", JSON.stringify(states));
  await refusalMatchesNative(page, withoutTrips, "sjis", "TavikDB.PDB を開けません。");
  // Beside a file of the exact name, another letter case does not count.
  const withExact = makeFolder({ ...examples, "TavikDB.PDB": trips, "tavikdb.pdb": trips });
  await chooseFiles(page, filesIn(withExact));
  const exactStates = await databaseStates(page);
  check(exactStates["TavikDB.PDB"] === "found", JSON.stringify(exactStates));
  await page.close();
});

test("the keyboard alone reaches every control in order and converts with Enter", async () => {
  const page = await openPage();
  await chooseFiles(page, DATABASE_NAMES.map((name) => path.join(examplesDir, name)));
  await page.evaluate(() => document.activeElement.blur());
  const order = [];
  for (let i = 0; i < 4; ++i) {
    await page.keyboard.press("Tab");
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  check(JSON.stringify(order) === JSON.stringify(["pick-folder", "pick-files", "format-sjis", "convert"]),
        `focus order ${order.join(", ")}`);
  await page.keyboard.down("Shift");
  await page.keyboard.press("Tab");
  await page.keyboard.up("Shift");
  await page.keyboard.press("ArrowDown");
  check(await page.$eval("#format-utf8", (radio) => radio.checked), "the arrow key chose no format");
  await page.keyboard.press("Enter");
  const result = await waitForResult(page);
  check(result.state === "done", `Enter gave ${result.state}: ${result.message}`);
  await page.evaluate(() => document.getElementById("convert").focus());
  await page.keyboard.press("Tab");
  check(await page.evaluate(() => document.activeElement.id) === "save",
        "Tab from Convert does not reach Save");
  const saved = await downloadFrom(() => page.keyboard.press("Enter"));
  const native = runNative(examplesDir, "utf8");
  check(sameBytes(saved.bytes, native.csv),
        `the file saved with Enter differs: ${describeDifference(saved.bytes, native.csv)}`);
  await page.close();
});

// ------------------------------------------------------------------- run

for (const { name, body } of tests) {
  try {
    await body();
    console.log(`ok   ${name}`);
  } catch (error) {
    failures.push(name);
    console.log(`FAIL ${name}: ${error.message}`);
  }
}
if (forbiddenRequests.length > 0) {
  failures.push("requests");
  console.log(`FAIL the page made requests besides itself and its data: URL: ${forbiddenRequests.join(", ")}`);
} else {
  console.log("ok   the page made no request besides itself and its data: URL");
}
if (pageErrors.length > 0) {
  failures.push("page errors");
  console.log(`FAIL the page raised errors: ${pageErrors.join("; ")}`);
}

await browser.close();
fs.rmSync(scratch, { recursive: true, force: true });
if (failures.length > 0) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log(`all checks passed; screenshot in ${path.relative(process.cwd(), SCREENSHOT)}`);

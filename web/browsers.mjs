// The two browsers the page is tested in, behind one set of helpers: open
// the page with every request it makes watched, pick files or a folder,
// catch what Save downloads.
//
// Chromium is launched by puppeteer and driven over its DevTools protocol.
// Firefox is launched here, since puppeteer-core 22 looks for Firefox's
// WebDriver BiDi address on standard error and Debian's Firefox ESR prints
// it on standard output, and is driven over WebDriver BiDi through
// puppeteer.connect. Firefox takes its download folder from the profile,
// and BiDi cannot pick a folder, drag files or turn JavaScript off; its
// folder picks and drops are made in the page from the same files (see
// folderStandIn and dropStandIn).

import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import puppeteer from "puppeteer-core";

const REPORT_PREFIX = "tavik2csv-test blocked ";

function isAllowedUrl(url, pageUrl) {
  return url === pageUrl || url.startsWith("data:");
}

async function waitFor(predicate, what, waitMs) {
  const deadline = Date.now() + waitMs;
  while (!(await predicate())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// What both browsers share: opening the page, watching it, picking files.
function commonKit({ browser, name, version, pageUrl, waitMs, watchNetwork }) {
  const requests = [];
  const errors = [];

  async function watchRequests(page, into) {
    await page.setRequestInterception(true);
    page.on("request", (request) => {
      if (request.isInterceptResolutionHandled()) return;
      if (isAllowedUrl(request.url(), pageUrl)) {
        request.continue();
      } else {
        into.push(request.url());
        request.abort();
      }
    });
    // What the page's own security policy blocks never reaches the network.
    page.on("console", (message) => {
      if (message.text().startsWith(REPORT_PREFIX)) into.push(`blocked ${message.text().slice(REPORT_PREFIX.length)}`);
    });
    await page.evaluateOnNewDocument((prefix) => {
      document.addEventListener("securitypolicyviolation",
                                (event) => console.info(prefix + event.blockedURI));
    }, REPORT_PREFIX);
    if (watchNetwork !== undefined) await watchNetwork(page, into);
  }

  // Opens the page at `width` x `height` and waits until its program has
  // started (`ready`: "true"), or failed to ("failed"). `beforeScripts`
  // runs in the page before any of its scripts; `expectErrors` leaves the
  // errors the page then raises out of the count.
  async function openPage({ width = 1200, height = 900, requests: into = requests, javaScript = true,
                            beforeScripts = null, ready = "true", expectErrors = false } = {}) {
    const page = await browser.newPage();
    await page.setViewport({ width, height });
    await watchRequests(page, into);
    if (!expectErrors) page.on("pageerror", (error) => errors.push(error.message));
    if (beforeScripts !== null) await page.evaluateOnNewDocument(beforeScripts);
    if (!javaScript) await page.setJavaScriptEnabled(false);
    await page.goto(pageUrl);
    if (javaScript) await page.waitForSelector(`body[data-ready=${ready}]`, { timeout: waitMs });
    return page;
  }

  // Picks files with the "Choose files" button's input, as the file dialog
  // would, and waits for the page to list the four databases.
  async function chooseFiles(page, files) {
    await page.$eval("#databases", (list) => list.replaceChildren());
    const input = await page.$("#files-input");
    await input.uploadFile(...files);
    await page.waitForFunction(() => document.querySelectorAll("#databases li").length === 4,
                               { timeout: waitMs });
  }

  return {
    name, version, browser, openPage, chooseFiles,
    trouble: () => ({ requests, errors }),
    async close() {
      await browser.close().catch(() => {});
    },
    waitFor: (predicate, what) => waitFor(predicate, what, waitMs),
  };
}

// Every file under `folder`, by its path from `folder`'s parent, as the
// folder picker names them.
function treeFiles(folder) {
  const files = [];
  const walk = (at, relative) => {
    for (const entry of fs.readdirSync(at, { withFileTypes: true })) {
      const inside = `${relative}/${entry.name}`;
      if (entry.isDirectory()) walk(path.join(at, entry.name), inside);
      else files.push({ path: inside, base64: fs.readFileSync(path.join(at, entry.name)).toString("base64") });
    }
  };
  walk(folder, path.basename(folder));
  return files;
}

// A folder pick made in the page: the folder's files as File objects with
// the paths a folder picker gives them, handed to the folder input's change
// event.
async function folderStandIn(page, folder, waitMs) {
  await page.$eval("#databases", (list) => list.replaceChildren());
  await page.evaluate((files) => {
    const list = files.map(({ path, base64 }) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const file = new File([bytes], path.split("/").pop());
      Object.defineProperty(file, "webkitRelativePath", { value: path });
      return file;
    });
    const input = document.getElementById("folder-input");
    Object.defineProperty(input, "files", { value: list, configurable: true });
    input.dispatchEvent(new Event("change"));
  }, treeFiles(folder));
  await page.waitForFunction(() => document.querySelectorAll("#databases li").length === 4,
                             { timeout: waitMs });
}

// Folders dropped in the page: each folder's files behind stand-ins for the
// directory entries that a drop gives (webkitGetAsEntry), handed to the
// page's drop handler.
async function dropStandIn(page, folders, waitMs) {
  await page.$eval("#databases", (list) => list.replaceChildren());
  await page.evaluate((trees) => {
    const directory = (name) => ({ name, isFile: false, isDirectory: true, children: new Map() });
    const withReaders = (entry) => {
      if (!entry.isDirectory) return entry;
      const children = [...entry.children.values()].map(withReaders);
      // One batch, then none, as a reader reports the end.
      entry.createReader = () => {
        let given = false;
        return { readEntries: (resolve) => setTimeout(() => {
          resolve(given ? [] : children);
          given = true;
        }) };
      };
      return entry;
    };
    const items = trees.map(({ name, files }) => {
      const root = directory(name);
      for (const { path, base64 } of files) {
        const parts = path.split("/").slice(1);
        let at = root;
        for (const part of parts.slice(0, -1)) {
          if (!at.children.has(part)) at.children.set(part, directory(part));
          at = at.children.get(part);
        }
        const file = new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], parts.at(-1));
        at.children.set(file.name, { name: file.name, isFile: true, isDirectory: false,
                                     file: (resolve) => resolve(file) });
      }
      const entry = withReaders(root);
      return { kind: "file", getAsFile: () => null, webkitGetAsEntry: () => entry };
    });
    const drop = new Event("drop", { cancelable: true });
    Object.defineProperty(drop, "dataTransfer", { value: { items } });
    document.dispatchEvent(drop);
  }, folders.map((folder) => ({ name: path.basename(folder), files: treeFiles(folder) })));
  await page.waitForFunction(
    () => document.querySelectorAll("#databases li").length === 4 ||
          !document.getElementById("drop-problem").hidden,
    { timeout: waitMs });
}

// `args`: more of Chromium's command-line switches.
export async function launchChromium({ scratch, pageUrl, waitMs, args = [] }) {
  const downloadDir = path.join(scratch, "downloads");
  fs.mkdirSync(downloadDir, { recursive: true });
  const runningAsRoot = typeof process.getuid === "function" && process.getuid() === 0;
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: path.join(scratch, "profile"),
    args: [
      ...(runningAsRoot ? ["--no-sandbox"] : []),
      "--headless", "--disable-gpu", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run", ...args,
    ],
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

  const kit = commonKit({
    browser, name: "chromium", version: await browser.version(), pageUrl, waitMs,
    // Also every request the network layer sees, websockets included.
    async watchNetwork(page, into) {
      const session = await page.createCDPSession();
      await session.send("Network.enable");
      session.on("Network.requestWillBeSent", (event) => {
        if (!isAllowedUrl(event.request.url, pageUrl)) into.push(event.request.url);
      });
      session.on("Network.webSocketCreated", (event) => into.push(`websocket ${event.url}`));
    },
  });

  // Runs `action` and returns the one download it starts: its file name
  // and its bytes.
  kit.downloadFrom = async (action) => {
    const before = new Set(downloads.keys());
    await action();
    let guid;
    await kit.waitFor(() => {
      guid = [...downloads.keys()].find((key) => !before.has(key));
      return guid !== undefined && downloads.get(guid).state !== "inProgress";
    }, "a download");
    const download = downloads.get(guid);
    if (download.state !== "completed") throw new Error(`download ${download.state}`);
    return { name: download.name, bytes: fs.readFileSync(path.join(downloadDir, guid)) };
  };
  kit.startsNoDownload = async (action) => {
    const before = downloads.size;
    await action();
    await new Promise((resolve) => setTimeout(resolve, 1000));
    return downloads.size === before;
  };

  kit.chooseFolder = async (page, folder) => {
    await page.$eval("#databases", (list) => list.replaceChildren());
    const input = await page.$("#folder-input");
    await input.uploadFile(folder);
    await page.waitForFunction(() => document.querySelectorAll("#databases li").length === 4,
                               { timeout: waitMs });
  };

  // Drags `folder` (or several folders, an array) from outside the
  // browser onto the drop zone.
  kit.dropFolder = async (page, folder) => {
    await page.$eval("#databases", (list) => list.replaceChildren());
    const session = await page.createCDPSession();
    const box = await (await page.$("#drop-zone")).boundingBox();
    const data = { items: [], files: [folder].flat(), dragOperationsMask: 1 };
    for (const type of ["dragEnter", "dragOver", "drop"]) {
      await session.send("Input.dispatchDragEvent",
                         { type, x: box.x + box.width / 2, y: box.y + box.height / 2, data });
    }
    await page.waitForFunction(
      () => document.querySelectorAll("#databases li").length === 4 ||
            !document.getElementById("drop-problem").hidden,
      { timeout: waitMs });
  };
  return kit;
}

// Starts Firefox on a profile of its own and returns its WebDriver BiDi
// address, which it prints on standard output.
function startFirefox(program, profile, waitMs) {
  const child = spawn(program, ["--headless", "--no-remote", "--profile", profile,
                                "--remote-debugging-port=0", "about:blank"],
                      { stdio: ["ignore", "pipe", "pipe"] });
  return new Promise((resolve, reject) => {
    let output = "";
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error(`Firefox printed no WebDriver BiDi address: ${output.slice(-500)}`));
    }, waitMs);
    const look = (chunk) => {
      output += chunk;
      const match = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(output);
      if (match !== null) {
        clearTimeout(timer);
        resolve({ child, address: match[1] });
      }
    };
    child.stdout.on("data", look);
    child.stderr.on("data", look);
    child.on("error", (error) => {
      clearTimeout(timer);
      reject(error);
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`Firefox exited with ${code}: ${output.slice(-500)}`));
    });
  });
}

// `prefs`: more preferences for the profile.
export async function launchFirefox({ scratch, pageUrl, waitMs, prefs: morePrefs = {} }) {
  const downloadDir = path.join(scratch, "downloads");
  const profile = path.join(scratch, "profile");
  fs.mkdirSync(downloadDir, { recursive: true });
  fs.mkdirSync(profile, { recursive: true });
  const prefs = {
    "browser.download.dir": downloadDir,
    "browser.download.folderList": 2,
    "browser.download.useDownloadDir": true,
    "browser.download.always_ask_before_handling_new_types": false,
    "browser.download.start_downloads_in_tmp_dir": false,
    "browser.helperApps.neverAsk.saveToDisk": "text/csv",
    "browser.shell.checkDefaultBrowser": false,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": false,
    "app.update.enabled": false,
    "app.normandy.enabled": false,
    "browser.safebrowsing.malware.enabled": false,
    "browser.safebrowsing.phishing.enabled": false,
    "browser.safebrowsing.downloads.enabled": false,
    "network.captive-portal-service.enabled": false,
    "network.connectivity-service.enabled": false,
    "extensions.update.enabled": false,
    "toolkit.telemetry.reportingpolicy.firstRun": false,
    ...morePrefs,
  };
  fs.writeFileSync(path.join(profile, "user.js"),
                   Object.entries(prefs).map(([key, value]) => `user_pref(${JSON.stringify(key)}, ${JSON.stringify(value)});\n`).join(""));
  const { child, address } = await startFirefox(process.env.FIREFOX || "/usr/bin/firefox-esr", profile, waitMs);
  const browser = await puppeteer.connect({ browserWSEndpoint: `${address}/session`, protocol: "webDriverBiDi" })
    .catch((error) => {
      child.kill();
      throw error;
    });
  const kit = commonKit({ browser, name: "firefox", version: await browser.version(), pageUrl, waitMs });
  const closeBrowser = kit.close;
  kit.close = async () => {
    await closeBrowser();
    child.kill();
  };

  const finished = () => fs.readdirSync(downloadDir).filter((name) => !name.endsWith(".part"));
  // The download folder is emptied first, so that the file keeps the name
  // the page gave it.
  kit.downloadFrom = async (action) => {
    for (const name of fs.readdirSync(downloadDir)) fs.rmSync(path.join(downloadDir, name));
    await action();
    // Firefox makes the file empty first and writes it as NAME.part.
    await kit.waitFor(() => finished().length > 0 && fs.readdirSync(downloadDir).length === finished().length &&
                            fs.statSync(path.join(downloadDir, finished()[0])).size > 0,
                      "a download");
    const [name] = finished();
    return { name, bytes: fs.readFileSync(path.join(downloadDir, name)) };
  };
  kit.startsNoDownload = async (action) => {
    for (const name of fs.readdirSync(downloadDir)) fs.rmSync(path.join(downloadDir, name));
    await action();
    await new Promise((resolve) => setTimeout(resolve, 1000));
    return fs.readdirSync(downloadDir).length === 0;
  };
  kit.chooseFolder = (page, folder) => folderStandIn(page, folder, waitMs);
  kit.dropFolder = (page, folder) => dropStandIn(page, [folder].flat(), waitMs);
  return kit;
}

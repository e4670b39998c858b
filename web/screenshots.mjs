// The README's pictures of the page, made in headless Chromium from the
// examples converted to the classic format:
//
//   node web/screenshots.mjs PAGE EXAMPLES_DIR [OUT_DIR]
//
// writes OUT_DIR/web-page.png (the whole page, 1280 pixels wide) and
// OUT_DIR/web-page-phone.png (what a 375 by 812 phone shows once the result
// has come into view). OUT_DIR is doc/ unless given.

import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { launchChromium } from "./browsers.mjs";
import { DATABASE_NAMES } from "./fixtures.mjs";

const WAIT_MS = 30000;
const here = path.dirname(fileURLToPath(import.meta.url));
const [pageArgument, examplesArgument, outArgument = path.join(here, "..", "doc")] = process.argv.slice(2);
if (examplesArgument === undefined) {
  console.error("usage: node web/screenshots.mjs PAGE EXAMPLES_DIR [OUT_DIR]");
  process.exit(2);
}
const databases = DATABASE_NAMES.map((name) => path.join(path.resolve(examplesArgument), name));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "tavik2csv-screenshots-"));
fs.mkdirSync(outArgument, { recursive: true });

const kit = await launchChromium({ scratch, pageUrl: pathToFileURL(path.resolve(pageArgument)).href, waitMs: WAIT_MS });
try {
  for (const { file, width, height, fullPage } of [
    { file: "web-page.png", width: 1280, height: 1000, fullPage: true },
    { file: "web-page-phone.png", width: 375, height: 812, fullPage: false },
  ]) {
    const page = await kit.openPage({ width, height });
    await kit.chooseFiles(page, databases);
    await page.click("#format-sjis");
    await page.click("#convert");
    await page.waitForSelector("#result[data-state=done]", { timeout: WAIT_MS });
    // The focus ring on the message is not part of the picture.
    await page.evaluate(() => document.activeElement.blur());
    await page.screenshot({ path: path.join(outArgument, file), fullPage });
    console.log(`wrote ${path.join(outArgument, file)}`);
    await page.close();
  }
  const { requests, errors } = kit.trouble();
  if (requests.length > 0 || errors.length > 0) throw new Error(`the page made requests or raised errors: ${[...requests, ...errors].join("; ")}`);
} finally {
  await kit.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}

// How long the page takes from a click on Convert to the table on screen,
// for the largest set the program accepts, in headless Chromium:
//
//   node web/page_benchmark.mjs PAGE MAKE_EXAMPLES [ROUNDS]
//
// Each round clicks Convert inside the page and times, with the page's own
// clock, until the browser has rendered the frame that shows the result:
// the files read, the program run, the table built, laid out and painted.
// Prints, per format, the median and quartiles over ROUNDS rounds (default
// 20, after 3 warm-up rounds), the program's own share, and how many
// elements the page then holds. A figure, not a test: it fails only when a
// conversion does.

import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";

import { launchChromium } from "./browsers.mjs";
import { DATABASE_NAMES, makeLargestSet } from "./fixtures.mjs";

const WARM_UP_ROUNDS = 3;
const WAIT_MS = 30000;

const [pageArgument, makeExamples, roundsArgument = "20"] = process.argv.slice(2);
if (makeExamples === undefined) {
  console.error("usage: node web/page_benchmark.mjs PAGE MAKE_EXAMPLES [ROUNDS]");
  process.exit(2);
}
const rounds = Number(roundsArgument);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "tavik2csv-web-bench-"));
const folder = path.join(scratch, "largest");
fs.mkdirSync(folder);
makeLargestSet(makeExamples, folder);

const kit = await launchChromium({ scratch, pageUrl: pathToFileURL(path.resolve(pageArgument)).href,
                                   waitMs: WAIT_MS });
const page = await kit.openPage({ width: 1280, height: 900 });
await kit.chooseFiles(page, DATABASE_NAMES.map((name) => path.join(folder, name)));

// One click on Convert, timed in the page.
function oneRound() {
  return page.evaluate(() => new Promise((resolve) => {
    const result = document.getElementById("result");
    let start = 0;
    const observer = new MutationObserver(() => {
      if (result.dataset.state !== "done" && result.dataset.state !== "failed") return;
      observer.disconnect();
      // Rendering follows the animation frame callbacks; a task queued from
      // one runs once that frame is done.
      requestAnimationFrame(() => setTimeout(() => resolve({
        state: result.dataset.state,
        total: performance.now() - start,
        program: Number(result.dataset.milliseconds),
        elements: document.getElementsByTagName("*").length,
      })));
    });
    observer.observe(result, { attributes: true, attributeFilter: ["data-state"] });
    start = performance.now();
    document.getElementById("convert").click();
  }));
}

function quantile(sorted, q) {
  const at = (sorted.length - 1) * q;
  const below = Math.floor(at);
  return sorted[below] + (sorted[Math.ceil(at)] - sorted[below]) * (at - below);
}

let failed = false;
console.log(`largest set (1000 trips), ${kit.version}, ${rounds} rounds after ${WARM_UP_ROUNDS} warm-up rounds`);
for (const format of ["xlsx", "sjis", "utf8"]) {
  await page.click(`#format-${format}`);
  const totals = [];
  const programs = [];
  let elements = 0;
  for (let round = 0; round < WARM_UP_ROUNDS + rounds; ++round) {
    const measured = await oneRound();
    if (measured.state !== "done") {
      console.log(`FAIL ${format}: the conversion failed`);
      failed = true;
      break;
    }
    if (round >= WARM_UP_ROUNDS) {
      totals.push(measured.total);
      programs.push(measured.program);
      elements = measured.elements;
    }
  }
  if (totals.length === 0) continue;
  totals.sort((a, b) => a - b);
  programs.sort((a, b) => a - b);
  const ms = (value) => value.toFixed(1);
  console.log(`  ${format}: Convert to the table drawn: median ${ms(quantile(totals, 0.5))} ms ` +
              `(quartiles ${ms(quantile(totals, 0.25))} to ${ms(quantile(totals, 0.75))}, ` +
              `slowest ${ms(totals.at(-1))}); the program itself: median ${ms(quantile(programs, 0.5))} ms; ` +
              `${elements} elements in the page`);
}
await kit.close();
fs.rmSync(scratch, { recursive: true, force: true });
process.exit(failed ? 1 : 0);

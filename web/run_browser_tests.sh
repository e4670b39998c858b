#!/usr/bin/env bash
# Builds the web page (emcmake, into build-web/), runs the unit tests of its
# script's modules (web/page/*_test.mjs) and its browser tests in headless
# Chromium and Firefox against the command-line program of a native build,
# all on node:test, then times the page on the largest set:
#
#   web/run_browser_tests.sh BUILD_NATIVE_DIR [BUILD_WEB_DIR]
#
# BUILD_NATIVE_DIR holds tavik2csv and make_examples. Needs Debian's
# emscripten, node-acorn, esbuild, chromium, firefox-esr, nodejs and npm.
# Writes nothing outside the build folders (the README's screenshots are
# web/screenshots.mjs's).
# TAVIK2CSV_BROWSERS=chromium (or firefox) runs the tests in one browser.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: web/run_browser_tests.sh BUILD_NATIVE_DIR [BUILD_WEB_DIR]" >&2
  exit 2
fi
native=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
web_build=${2:-build-web}

emcmake cmake -S . -B "$web_build" >/dev/null
cmake --build "$web_build" -j "$(nproc)"

# npm ci when the test's packages are missing or not the ones asked for.
if ! (cd web && npm ls --silent >/dev/null 2>&1); then
  (cd web && npm ci --no-audit --no-fund)
fi

echo "== the page's modules"
node --test --test-reporter=tap web/page/

echo "== the page in the browsers"
node --test-reporter=tap web/browser_test.mjs "$web_build/tavik2csv.html" "$native/tavik2csv" \
  "$native/make_examples" examples

echo "== the page's time from Convert to the table drawn (a figure, not a test)"
node web/page_benchmark.mjs "$web_build/tavik2csv.html" "$native/make_examples"

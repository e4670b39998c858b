#!/usr/bin/env bash
# Builds the web page (emcmake, into build-web/) and runs its browser tests
# against the command-line program of a native build:
#
#   web/run_browser_tests.sh BUILD_NATIVE_DIR [BUILD_WEB_DIR]
#
# BUILD_NATIVE_DIR holds tavik2csv and make_examples. Needs Debian's
# emscripten, node-acorn, chromium, nodejs and npm.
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

node web/browser_test.mjs "$web_build/tavik2csv.html" "$native/tavik2csv" \
  "$native/make_examples" examples

#!/usr/bin/env bash
# Builds fuzz_conversion with clang (CMakePresets.json's fuzz preset, in
# build-fuzz/) and runs it on the seed corpus.
#
#   fuzz/run_fuzzer.sh [SECONDS] [JOBS]
#
# With JOBS above 1, libFuzzer forks that many processes (-fork=JOBS), each
# fuzzing for a while and handing its new inputs back to the main corpus.
#
# New inputs go to build-fuzz/corpus, never into the committed seeds; a
# finding is written to build-fuzz/ as crash-*. Minimise it with
# `build-fuzz/fuzz_conversion -minimize_crash=1 FILE` and keep the result in
# fuzz/regressions/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}

# Configured from the preset once; a folder already configured is built as
# it stands.
[ -f build-fuzz/CMakeCache.txt ] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
mkdir -p build-fuzz/corpus
cd build-fuzz
fork=()
[ "$jobs" -gt 1 ] && fork=(-fork="$jobs")
./fuzz_conversion -max_total_time="$seconds" -dict=../fuzz/tavik.dict -max_len=40000 \
  -print_final_stats=1 "${fork[@]}" corpus ../fuzz/corpus ../fuzz/regressions

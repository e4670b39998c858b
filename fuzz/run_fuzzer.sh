#!/usr/bin/env bash
# Builds fuzz_conversion with clang and runs it on the seed corpus.
#
#   fuzz/run_fuzzer.sh [SECONDS] [JOBS]
#
# New inputs go to build-fuzz/corpus, never into the committed seeds; a
# finding is written to build-fuzz/ as crash-*. Minimise it with
# `build-fuzz/fuzz_conversion -minimize_crash=1 FILE` and keep the result in
# fuzz/regressions/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVIK2CSV_FUZZ=ON -DTAVIK2CSV_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_conversion
mkdir -p build-fuzz/corpus
cd build-fuzz
fork=()
[ "$jobs" -gt 1 ] && fork=(-fork="$jobs")
./fuzz_conversion -max_total_time="$seconds" -dict=../fuzz/tavik.dict -max_len=40000 \
  -print_final_stats=1 "${fork[@]}" corpus ../fuzz/corpus ../fuzz/regressions

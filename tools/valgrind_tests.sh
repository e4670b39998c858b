#!/usr/bin/env bash
# Runs the tests under valgrind's memcheck: the in-process tests directly,
# and the end-to-end tests with every run of tavik2csv under valgrind. Any
# memory error or leak fails the script.
#
#   tools/valgrind_tests.sh BUILD_FOLDER
#
# Build with -DTAVIK2CSV_STATIC=OFF: in a static program valgrind cannot
# replace the C library's malloc and reports its internals as errors.
set -euo pipefail
build=${1:?usage: tools/valgrind_tests.sh BUILD_FOLDER}
# glibc's AVX2 wmemcmp reads whole 32-byte words past a string's end,
# which this valgrind reports as invalid reads: the tests compare wide
# strings, so the C library's other routines are asked for.
export GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2
# Some tests fork a child that ends by a signal or _exit, holding the
# parent's memory: its report, thousands of blocks still reachable, is
# left out; the test process itself is checked as before.
memcheck="valgrind -q --child-silent-after-fork=yes --error-exitcode=99 --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all"

for tests in text_tests platform_tests palmdb_tests records_tests testing_tests csvexport_tests fuzz_tests; do
  echo "== $tests under valgrind"
  $memcheck "$build/$tests" --gtest_brief=1
done
echo "== tavik2csv_end_to_end_tests, tavik2csv under valgrind"
TAVIK2CSV_RUNNER="$memcheck" "$build/tavik2csv_end_to_end_tests" --gtest_brief=1

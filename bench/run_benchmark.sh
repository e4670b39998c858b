#!/usr/bin/env bash
# Measures tavik2csv on the largest set it accepts (1000 trips, every text
# at full length, 99 names of 99 bytes in each list) against the I/O floor:
# cat of the same four files into one output file, started the same way.
# Both start from the shell (hyperfine subtracts the shell's own start-up),
# so that each creates and empties its output file inside the measured
# time, as tavik2csv must.
#
#   bench/run_benchmark.sh
#
# Reports wall time of both side by side (hyperfine), instructions per row
# (callgrind: the whole run at 1000 trips minus the whole run at 0 trips,
# divided by 1000) and peak memory of both.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in hyperfine valgrind /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install hyperfine valgrind time)"; exit 2; }
done

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVIK2CSV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tavik2csv make_examples >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/full" "$work/empty"
"$build/make_examples" --largest "$work/full"
cp "$work/full"/Tavik{Way,Pay,Cat}.PDB "$work/empty/"
# The same trip database with its record count set to 0.
{ head -c 76 "$work/full/TavikDB.PDB"; printf '\0\0'; } > "$work/empty/TavikDB.PDB"

convert="$PWD/$build/tavik2csv -i:$work/full -o:$work/out.csv"
inputs="$work/full/TavikWay.PDB $work/full/TavikPay.PDB $work/full/TavikCat.PDB $work/full/TavikDB.PDB"
floor="cat $inputs > $work/floor.out"

echo "== wall time"
hyperfine --warmup 100 --runs 2000 --export-csv "$work/times.csv" \
  -n tavik2csv "$convert" -n "cat (floor)" "$floor"

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
echo "== instructions (callgrind)"
full=$(instructions "$build/tavik2csv" "-i:$work/full" "-o:$work/out.csv")
empty=$(instructions "$build/tavik2csv" "-i:$work/empty" "-o:$work/out.csv")
echo "whole run, 1000 trips: $full"
echo "whole run, 0 trips:    $empty"
echo "per row:               $(((full - empty) / 1000))"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
echo "== peak memory (KiB, maximum resident set)"
echo "tavik2csv:   $(peak "$build/tavik2csv" "-i:$work/full" "-o:$work/out.csv")"
echo "cat (floor): $(peak sh -c "exec cat $inputs > $work/floor.out")"

awk -F, 'NR == 2 { t = $2 } NR == 3 { f = $2 }
  END { printf "== wall time ratio tavik2csv / floor: %.2f (%.0f us / %.0f us)\n", t / f, t * 1e6, f * 1e6 }' \
  "$work/times.csv"

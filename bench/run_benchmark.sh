#!/usr/bin/env bash
# Measures tavik2csv on the largest set it accepts (1000 trips, every text
# at full length, 99 names of 99 bytes in each list) against the I/O floor:
# bench/floor, which reads the same four databases completely and writes a
# file of the CSV file's size through 64 KiB buffers, as tavik2csv writes
# its file: a new one beside the output, exchanged with the earlier file,
# which is then removed.
#
#   bench/run_benchmark.sh [ROUNDS]
#
# ROUNDS (default 1000; 50 for a quick look) rounds of bench/harness, pinned
# to one CPU: each round starts the floor and tavik2csv for either output
# format, each floor sized for that format's CSV file, and cat of the four
# databases into a file, in a fresh shuffled order, each started without a
# shell and timed from fork to wait4. Then each program's exact peak memory
# (the harness's last run of it, stopped at its exit), instructions per row
# (callgrind: the whole run at 1000 trips minus the whole run at 0 trips,
# divided by 1000), and a summary table in Markdown.
#
# tavik2csv is built without the workbook's library (TAVIK2CSV_WORKBOOK=OFF):
# the CSV formats do not use it, and with Debian's libxlsxwriter-dev, a
# shared library, the program would start through the dynamic loader.
#
# Needs cmake (3.25 or later, for the presets), a C++ compiler and valgrind.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-1000}
if ! [[ $rounds =~ ^[1-9][0-9]{0,8}$ ]]; then
  echo "usage: bench/run_benchmark.sh [ROUNDS]" >&2
  exit 2
fi
command -v valgrind >/dev/null || { echo "needs valgrind (apt-get install valgrind)" >&2; exit 2; }

# CMakePresets.json's bench preset: its folder, and the four programs.
build="build-bench"
cmake --preset bench -DTAVIK2CSV_WORKBOOK=OFF >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null
harness="$PWD/$build/harness"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/full" "$work/empty" "$work/bin"
# The programs timed run from copies made now, all alike: the same program
# ran up to 5 % slower from the file the linker wrote, or from one that had
# sat in the page cache for a while, than from a fresh copy.
cp "$build/tavik2csv" "$build/floor" "$(command -v cat)" "$work/bin/"
convert="$work/bin/tavik2csv"
floor="$work/bin/floor"
"$build/make_examples" --largest "$work/full" >/dev/null
cp "$work/full"/Tavik{Way,Pay,Cat}.PDB "$work/empty/"
# The same trip database with its record count set to 0.
{ head -c 76 "$work/full/TavikDB.PDB"; printf '\0\0'; } >"$work/empty/TavikDB.PDB"
inputs=("$work/full/TavikWay.PDB" "$work/full/TavikPay.PDB" "$work/full/TavikCat.PDB"
  "$work/full/TavikDB.PDB")

size() { stat -c %s "$1"; }
# One conversion per format, for the size of its CSV file.
for format in sjis utf8; do
  "$convert" "-i:$work/full" "-o:$work/$format.csv" "-f:$format" >/dev/null ||
    { echo "tavik2csv -f:$format fails on the largest set" >&2; exit 1; }
done
sjis_size=$(size "$work/sjis.csv")
utf8_size=$(size "$work/utf8.csv")
input_size=$(cat "${inputs[@]}" | wc -c)

echo "== wall time, $rounds rounds"
# What else ran meanwhile moves every ratio: the summary gives the load.
load_before=$(cut -d ' ' -f 1-3 /proc/loadavg)
"$harness" --rounds="$rounds" \
  -- floor-sjis "$floor" "$work/floor-sjis.out" "$sjis_size" "${inputs[@]}" \
  -- tavik2csv-sjis --against=floor-sjis "$convert" "-i:$work/full" "-o:$work/sjis.csv" -f:sjis \
  -- floor-utf8 --against=floor-utf8 "$floor" "$work/floor-utf8.out" "$utf8_size" "${inputs[@]}" \
  -- tavik2csv-utf8 --against=floor-utf8 "$convert" "-i:$work/full" "-o:$work/utf8.csv" -f:utf8 \
  -- cat --against=floor-sjis --stdout="$work/cat.out" "$work/bin/cat" "${inputs[@]}" |
  tee "$work/times.txt"

load_after=$(cut -d ' ' -f 1-3 /proc/loadavg)

# Every program wrote what it was meant to, in the last round too.
expect_size() {
  if [ "$(size "$work/$1")" != "$2" ]; then
    echo "$1 holds $(size "$work/$1") bytes, not $2" >&2
    exit 1
  fi
}
expect_size floor-sjis.out "$sjis_size"
expect_size sjis.csv "$sjis_size"
expect_size floor-utf8.out "$utf8_size"
expect_size utf8.csv "$utf8_size"
expect_size cat.out "$input_size"

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
echo "== instructions (callgrind)"
declare -A per_row
for format in sjis utf8; do
  full=$(instructions "$convert" "-i:$work/full" "-o:$work/$format.csv" "-f:$format")
  empty=$(instructions "$convert" "-i:$work/empty" "-o:$work/$format.csv" "-f:$format")
  per_row[$format]=$(((full - empty) / 1000))
  echo "$format: whole run, 1000 trips: $full; 0 trips: $empty; per row: ${per_row[$format]}"
done

# The summary, from the harness's report: name median_us ratio ratio_q1
# ratio_q3 against peak_kib exact_kib.
column() { awk -v name="$1" -v k="$2" '$1 == name { print $k }' "$work/times.txt"; }
thousands() { printf '%s' "$1" | sed ':a; s/\([0-9]\)\([0-9]\{3\}\)\($\|[^0-9]\)/\1,\2\3/; ta'; }
kilobytes() { awk -v b="$1" 'BEGIN { printf "%.0f KB", b / 1000 }'; }
milliseconds() { awk -v us="$1" 'BEGIN { printf "%.2f ms", us / 1000 }'; }
ratio() {
  if [ "$(column "$1" 3)" = "-" ]; then return; fi
  printf '%.2f (%.2f to %.2f)' "$(column "$1" 3)" "$(column "$1" 4)" "$(column "$1" 5)"
}
harness_share=$(sed -n 's/^harness share of peak RSS \([0-9]*\) KiB.*/\1/p' "$work/times.txt")
kibibytes() {
  case $1 in
    -) printf 'unknown' ;;
    # Marked by the harness: at or below its own share of every program's
    # ru_maxrss, the program's peak is hidden.
    "<="*) printf 'hidden (<= %s KiB)' "$(thousands "$harness_share")" ;;
    *) printf '%s KiB' "$(thousands "$1")" ;;
  esac
}
row() { # name, label, output size, instructions per row
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$2" "$(kilobytes "$3")" \
    "$(milliseconds "$(column "$1" 2)")" "$(ratio "$1")" "$4" "$(kibibytes "$(column "$1" 8)")" \
    "$(kibibytes "$(column "$1" 7)")"
}
echo "== summary"
cpu=$(sed -n 's/.*on CPU \([0-9]*\).*/\1/p' "$work/times.txt")
echo "$rounds rounds on CPU $cpu of $(nproc), $(uname -sr), $(c++ --version | head -n 1)"
echo "load average (1, 5, 15 minutes) before the rounds: $load_before; after: $load_after"
echo
echo "| program | output | median time | ratio to its floor (quartiles) | instructions per row | peak memory | ru_maxrss |"
echo "|---|---|---|---|---|---|---|"
row floor-sjis "floor, Shift_JIS size" "$sjis_size" ""
row tavik2csv-sjis "tavik2csv -f:sjis" "$sjis_size" "$(thousands "${per_row[sjis]}")"
row floor-utf8 "floor, UTF-8 size" "$utf8_size" ""
row tavik2csv-utf8 "tavik2csv -f:utf8" "$utf8_size" "$(thousands "${per_row[utf8]}")"
row cat "cat of the databases (ratio to the Shift_JIS floor)" "$input_size" ""

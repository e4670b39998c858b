#!/usr/bin/env bash
# Runs the Windows build under Wine with a terminal as its console and
# checks that the message reaches it as text in one WriteConsoleW call,
# which Wine's relay trace shows, and that the terminal shows it readable.
#
#   tools/wine_console_check.sh TAVIK2CSV_EXE EXAMPLES_FOLDER
#
# Needs Wine in a Japanese locale (LANG, LC_ALL and, where the locale was
# built by hand, LOCPATH set) and script(1).
set -euo pipefail
exe=$(realpath "$1")
examples=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$examples"/*.PDB "$work/"
cd "$work"
# script gives the program a terminal; the trace goes to a file of its own.
WINEDEBUG=+relay script -qec "wine '$exe' 2>'$work/relay.txt'" "$work/terminal.txt" >/dev/null
calls=$(grep -c 'Call KERNEL32.WriteConsoleW' relay.txt || true)
if [ "$calls" != 1 ]; then
  echo "expected one WriteConsoleW call, saw $calls"
  exit 1
fi
if ! grep -q '成功しました。' terminal.txt; then
  echo "the terminal does not show the message as text:"
  od -c terminal.txt | tail -n 8
  exit 1
fi
test -s Tavik.csv
echo "one WriteConsoleW call; the terminal shows 成功しました。"

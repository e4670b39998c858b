#!/usr/bin/env bash
# Runs the Windows build under Wine with a terminal as its console, as a
# console window of its own, and checks that
#  - the message reaches it as text in one WriteConsoleW call, which Wine's
#    relay trace shows, and the terminal shows it readable, with the path
#    of the file written after it;
#  - a double click where there are no databases (a folder named 𠮷田,
#    outside code page 932) shows the folder searched and where the
#    backups are, and creates nothing;
#  - a console that is the program's alone (as Explorer opens one for a
#    double click or a drop) shows "Enter キーを押すと閉じます。" and stays
#    until Enter is pressed;
#  - started from cmd, which shares the console, it shows no such prompt
#    and does not wait.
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
cp "$exe" "$work/tavik2csv.exe"
cd "$work"

# Enter, first after two seconds, then every second until the program has
# gone: under load Wine's console can drop a key pressed before it reads.
enter() {
  trap '' PIPE
  sleep 2
  for _ in $(seq 60); do
    printf '\r' 2>/dev/null || return 0
    sleep 1
  done
}

# script gives the program a terminal; the trace goes to a file of its own.
# The program must still be waiting when Enter first comes.
start=$(date +%s)
enter |
  WINEDEBUG=+relay timeout 120 script -qec "wine tavik2csv.exe 2>'$work/relay.txt'" \
    "$work/terminal.txt" >/dev/null
waited=$(($(date +%s) - start))
calls=$(grep -c 'Call KERNEL32.WriteConsoleW' relay.txt || true)
# The message, then the prompt.
if [ "$calls" != 2 ]; then
  echo "expected two WriteConsoleW calls, the message and the prompt; saw $calls"
  exit 1
fi
if ! grep -q '成功しました。' terminal.txt; then
  echo "the terminal does not show the message as text:"
  od -c terminal.txt | tail -n 8
  exit 1
fi
if ! grep -q 'Enter キーを押すと閉じます。 (Press Enter to close.)' terminal.txt || [ "$waited" -lt 2 ]; then
  echo "a console of its own: no prompt, or it did not wait for Enter (ended after ${waited} s)"
  exit 1
fi
if ! grep -q '書き込んだファイル (file written):' terminal.txt ||
  ! grep -q 'Tavik.csv' terminal.txt; then
  echo "the terminal does not show where the file went:"
  cat terminal.txt
  exit 1
fi
test -s Tavik.csv
rm Tavik.csv

# A double click in a folder without the databases, as in Downloads.
mkdir "$work/𠮷田"
cp "$work/tavik2csv.exe" "$work/𠮷田/"
(cd "$work/𠮷田" && enter |
  WINEDEBUG=-all timeout 120 script -qec "wine tavik2csv.exe" "$work/nothing.txt" >/dev/null ||
  true)
# Wine's console shows 𠮷, a pair of UTF-16 units, as two marks of its own:
# the folder is told by 田.
if ! grep -q 'TavikWay.PDB を開けません。' nothing.txt || ! grep -q ':.*田' nothing.txt ||
  ! grep -q 'Palm Desktop' nothing.txt; then
  echo "a double click without databases does not show the folder searched and the way:"
  cat nothing.txt
  exit 1
fi
if [ "$(ls "$work/𠮷田")" != tavik2csv.exe ]; then
  echo "a double click without databases left files: $(ls "$work/𠮷田")"
  exit 1
fi

# From cmd: the console is shared, so no prompt and no wait, even with no
# Enter ever coming.
WINEDEBUG=-all timeout 30 script -qec "wine cmd /c tavik2csv.exe" "$work/shared.txt" \
  </dev/null >/dev/null
if grep -q 'Enter' shared.txt || ! grep -q '成功しました。' shared.txt; then
  echo "started from cmd, the program prompted or gave no message:"
  cat shared.txt
  exit 1
fi
test -s Tavik.csv

# Standard output on a character device that is no console (NUL): the
# message's 16 bytes in one WriteFile, never byte by byte.
WINEDEBUG=+relay wine cmd /c "tavik2csv.exe > NUL" </dev/null >/dev/null 2>"$work/device.txt"
whole=$(grep -c 'Call KERNEL32.WriteFile([0-9a-f]*,[0-9a-f]*,00000010,' device.txt || true)
single=$(grep -c 'Call KERNEL32.WriteFile([0-9a-f]*,[0-9a-f]*,00000001,' device.txt || true)
if [ "$whole" != 1 ] || [ "$single" != 0 ]; then
  echo "to NUL: $whole WriteFile calls of the whole message, $single of one byte"
  exit 1
fi
echo "one WriteConsoleW call for the message, with the path written; a console of its own waits"
echo "for Enter, cmd's does not; without databases the folder searched and the way, nothing created;"
echo "to NUL the message goes out in one WriteFile"

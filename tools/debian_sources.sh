#!/usr/bin/env bash
# Unpacks Debian's source packages of the libraries that the static
# builds compile themselves: libxlsxwriter, for the workbook, and zlib,
# which the page compiles with emcc.
#
#   tools/debian_sources.sh FOLDER
#
# leaves FOLDER/libxlsxwriter and FOLDER/zlib (nothing is fetched again
# when they are there). A machine with binary package lists alone gets a
# deb-src entry of its own, made from its own Debian entries (the same
# addresses, suites and components), then a plain apt-get update; binary
# packages must still install afterwards. Needs root for that, and
# dpkg-dev to unpack.
set -euo pipefail
folder=$1
mkdir -p "$folder"
cd "$folder"
[ -d libxlsxwriter ] && [ -d zlib ] && exit 0

sources=/etc/apt/sources.list.d/tavik2csv-deb-src.sources
if [ -z "$(apt-cache showsrc libxlsxwriter 2>/dev/null)" ]; then
  entries=$(mktemp)
  # deb822 files: each stanza whose Types hold deb and that names Debian.
  for file in /etc/apt/sources.list.d/*.sources; do
    [ "$file" = "$sources" ] && continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /debian/ { gsub(/Types:[^\n]*/, "Types: deb-src"); print }' \
      "$file"
  done >"$entries"
  # One-line lists: each "deb" line turned into "deb-src".
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^deb\(\s\)/deb-src\1/p' "$file" | grep debian || true
  done >"$entries.list"
  [ -s "$entries" ] && install -m 644 "$entries" "$sources"
  [ -s "$entries.list" ] && install -m 644 "$entries.list" "${sources%.sources}.list"
  rm -f "$entries" "$entries.list"
  apt-get update >/dev/null
  # The new entries add source lists; binary packages must still be there.
  case $(apt-cache policy zlib1g-dev) in
    *"Candidate: (none)"* | "")
      echo "binary packages lost their candidates after adding $sources" >&2
      exit 1
      ;;
  esac
fi
command -v dpkg-source >/dev/null ||
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends dpkg-dev >/dev/null

fetch() {
  local name=$1 package=$2 work
  [ -d "$name" ] && return
  work=$(mktemp -d "$PWD/.fetch-XXXXXX")
  (cd "$work" && apt-get source --only-source "$package" >/dev/null 2>&1)
  local unpacked
  unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [ -n "$unpacked" ] || { echo "apt-get source $package gave no folder" >&2; exit 1; }
  mv "$unpacked" "$name"
  rm -rf "$work"
}
fetch libxlsxwriter libxlsxwriter
# The release's zlib: the security update's files may not be fetchable.
fetch zlib zlib/bookworm

#!/usr/bin/env bash
# Builds every release file of the version in project() (CMakeLists.txt)
# into one folder:
#
#   tools/make_release.sh [OUTPUT_FOLDER [BUILD_FOLDER]]
#
# OUTPUT_FOLDER (default dist/) gets
#   tavik2csv-VERSION-windows-x64.zip     the .exe, the page, the guides
#   tavik2csv-VERSION-linux-x86_64.tar.gz the static program, man pages, page
#   tavik2csv_VERSION-1_amd64.deb         for Debian and Ubuntu
#   tavik2csv-VERSION.html                the page on its own
#   SHA256SUMS
# The builds go to BUILD_FOLDER (default build-release/), made anew.
#
# The same commit gives the same bytes: every time stamp is
# SOURCE_DATE_EPOCH (the commit's time unless set), archives list their
# files in a fixed order with owner and group 0, gzip stores no name or
# time, the programs are stripped and the .exe carries no link time.
#
# Needs cmake, g++, g++-mingw-w64-x86-64, emscripten and node-acorn, zip and
# dpkg-deb (dpkg).
set -euo pipefail
cd "$(dirname "$0")/.."
source_folder=$PWD
mkdir -p "${1:-dist}" "${2:-build-release}"
out=$(cd "${1:-dist}" && pwd)
build=$(cd "${2:-build-release}" && pwd)

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if ! SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null); then
    echo "not a git work tree: set SOURCE_DATE_EPOCH to the release's time" >&2
    exit 1
  fi
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "note: the work tree has changes that are not committed; they are built in" >&2
fi
# zip stores local time; everything else takes the epoch as it is.
export TZ=UTC LC_ALL=C
umask 022

# Source paths stay out of the programs, so that another folder builds the
# same bytes.
prefix_map="-ffile-prefix-map=$source_folder=."

rm -rf "$build/linux" "$build/windows" "$build/web" "$build/stage"

echo "== Linux program (static)"
cmake -S . -B "$build/linux" -DCMAKE_BUILD_TYPE=Release -DTAVIK2CSV_BUILD_TESTS=OFF \
  -DTAVIK2CSV_STATIC=ON "-DCMAKE_CXX_FLAGS=$prefix_map" >/dev/null
cmake --build "$build/linux" --target tavik2csv -j "$(nproc)" >/dev/null
version=$(sed -n 's/^constexpr char kTavik2csvVersion\[\] = "\(.*\)";$/\1/p' \
  "$build/linux/generated/tavik2csv_version.h")
if [ -z "$version" ]; then
  echo "no version in $build/linux/generated/tavik2csv_version.h" >&2
  exit 1
fi
echo "version $version, SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH"

# The man pages carry the version by hand: a release with another one in
# .TH would contradict itself.
for page in doc/tavik2csv.1 doc/ja/tavik2csv.1; do
  if ! grep -q "^\.TH TAVIK2CSV 1 .*\"tavik2csv $version\"" "$page"; then
    echo "$page: its .TH line does not name tavik2csv $version (project() in CMakeLists.txt)" >&2
    exit 1
  fi
done

echo "== Windows program (mingw-w64)"
cmake --preset windows -B "$build/windows" "-DCMAKE_CXX_FLAGS=$prefix_map" \
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--no-insert-timestamp" >/dev/null
cmake --build "$build/windows" --target tavik2csv -j "$(nproc)" >/dev/null

echo "== the web page (emscripten)"
emcmake cmake -S . -B "$build/web" -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS=$prefix_map" >/dev/null
cmake --build "$build/web" -j "$(nproc)" >/dev/null

stage=$build/stage
mkdir -p "$stage"
windows_zip=tavik2csv-$version-windows-x64.zip
linux_tar=tavik2csv-$version-linux-x86_64.tar.gz
deb=tavik2csv_$version-1_amd64.deb
page=tavik2csv-$version.html

# Text for Windows' Notepad, also its older versions: UTF-8 with a byte
# order mark, CR LF line ends.
notepad_text() {
  printf '\357\273\277' >"$2"
  sed -e 's/\r$//' -e 's/$/\r/' "$1" >>"$2"
}

# Sets every file and folder under $1 to the epoch.
settle_times() {
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

echo "== $windows_zip"
zip_folder=$stage/windows
mkdir -p "$zip_folder"
x86_64-w64-mingw32-strip --strip-all -o "$zip_folder/tavik2csv.exe" "$build/windows/tavik2csv.exe"
cp "$build/web/tavik2csv.html" "$zip_folder/tavik2csv.html"
notepad_text README.ja.md "$zip_folder/README-ja.txt"
notepad_text README.md "$zip_folder/README.txt"
notepad_text LICENSE "$zip_folder/LICENSE.txt"
notepad_text CHANGELOG.md "$zip_folder/CHANGELOG.txt"
chmod 0644 "$zip_folder"/*
chmod 0755 "$zip_folder/tavik2csv.exe"
settle_times "$zip_folder"
rm -f "$out/$windows_zip"
# The names in this order, flat; -X leaves out the extra fields with owner
# and access times.
(cd "$zip_folder" && zip -X -q -9 "$out/$windows_zip" \
  tavik2csv.exe tavik2csv.html README-ja.txt README.txt LICENSE.txt CHANGELOG.txt)

echo "== $linux_tar"
tar_name=tavik2csv-$version-linux-x86_64
tar_folder=$stage/$tar_name
mkdir -p "$tar_folder/man/man1" "$tar_folder/man/ja/man1"
# As Debian's dh_strip does: the compiler's notes go too.
strip --strip-all --remove-section=.comment --remove-section=.note \
  -o "$tar_folder/tavik2csv" "$build/linux/tavik2csv"
cp "$build/web/tavik2csv.html" README.md README.ja.md LICENSE CHANGELOG.md "$tar_folder/"
cp doc/tavik2csv.1 "$tar_folder/man/man1/"
cp doc/ja/tavik2csv.1 "$tar_folder/man/ja/man1/"
find "$tar_folder" -type d -exec chmod 0755 {} +
find "$tar_folder" -type f -exec chmod 0644 {} +
chmod 0755 "$tar_folder/tavik2csv"
settle_times "$tar_folder"
tar -C "$stage" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" \
  --owner=0 --group=0 --numeric-owner -cf - "$tar_name" | gzip -9 -n >"$out/$linux_tar"

echo "== $deb"
tools/make_deb.sh "$version" "$tar_folder/tavik2csv" "$build/web/tavik2csv.html" \
  "$stage/deb" "$out/$deb"

echo "== $page"
cp "$build/web/tavik2csv.html" "$out/$page"
chmod 0644 "$out/$page"

(cd "$out" && sha256sum "$windows_zip" "$linux_tar" "$deb" "$page" >SHA256SUMS)
echo "== release files in $out:"
(cd "$out" && ls -l "$windows_zip" "$linux_tar" "$deb" "$page" SHA256SUMS)

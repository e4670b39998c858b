#!/usr/bin/env bash
# Builds every release file of the version in project() (CMakeLists.txt)
# into one folder:
#
#   tools/make_release.sh [OUTPUT_FOLDER [BUILD_FOLDER]]
#
# OUTPUT_FOLDER (default dist/) gets
#   tavik2csv-VERSION-windows-x64.zip     the .exe, the page, the guides,
#                                         the licences and the changelog,
#                                         flat; the examples in
#                                         examples/Palm/YamadaT/Backup/
#   tavik2csv-VERSION-linux-x86_64.tar.gz the static program, man pages,
#                                         page, guides, licences,
#                                         changelog and examples, in bin/
#                                         and share/
#   tavik2csv_VERSION-1_amd64.deb         for Debian and Ubuntu
#   tavik2csv-VERSION.html                the page on its own
#   SHA256SUMS
# Each archive holds what `cmake --install` installs
# (cmake/install_layout.cmake). The builds are the presets release-web,
# release and release-windows (CMakePresets.json), made anew in
# BUILD_FOLDER (default build-release/, where the presets put them). Any
# of the folders may have blanks or non-ASCII characters in its path.
#
# The same commit gives the same bytes: every time stamp is
# SOURCE_DATE_EPOCH (the commit's time unless set), archives list their
# files in a fixed order with owner and group 0, gzip stores no name or
# time, the programs are stripped and the .exe carries no link time.
#
# The libraries' sources are unpacked into BUILD_FOLDER/sources, kept
# between runs (tools/debian_sources.sh, which needs apt-get as root the
# first time).
#
# Needs cmake (3.25 or later, for the presets), g++, g++-mingw-w64-x86-64,
# emscripten, node-acorn and esbuild, zip and dpkg-deb (dpkg).
set -euo pipefail
cd "$(dirname "$0")/.."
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

rm -rf "$build/linux" "$build/windows" "$build/web" "$build/stage"

# Each build is a preset of CMakePresets.json, in a folder of BUILD_FOLDER:
# release-web, release and release-windows, which keep the source and build
# folders' paths out of the programs, so that another folder builds the same
# bytes (cmake/reproducible_paths.cmake), and take the libraries' sources
# unpacked below.
sources=("-DTAVIK2CSV_XLSXWRITER_SOURCE=$build/sources/libxlsxwriter"
  "-DTAVIK2CSV_ZLIB_SOURCE=$build/sources/zlib")

echo "== the libraries' sources (Debian's source packages)"
tools/debian_sources.sh "$build/sources"

echo "== the web page (emscripten, libxlsxwriter and zlib compiled in)"
emcmake cmake --preset release-web -B "$build/web" "${sources[@]}" >/dev/null
cmake --build "$build/web" -j "$(nproc)" >/dev/null
built_page=$build/web/tavik2csv.html

echo "== Linux program (static, libxlsxwriter compiled in)"
cmake --preset release -B "$build/linux" "${sources[@]}" "-DTAVIK2CSV_PAGE=$built_page" >/dev/null
cmake --build "$build/linux" --target tavik2csv -j "$(nproc)" >/dev/null
version=$(sed -n 's/^constexpr char kTavik2csvVersion\[\] = "\(.*\)";$/\1/p' \
  "$build/linux/generated/tavik2csv_version.h")
if [ -z "$version" ]; then
  echo "no version in $build/linux/generated/tavik2csv_version.h" >&2
  exit 1
fi
echo "version $version, SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH"

echo "== Windows program (mingw-w64, libxlsxwriter compiled in)"
cmake --preset release-windows -B "$build/windows" "${sources[@]}" \
  "-DTAVIK2CSV_PAGE=$built_page" >/dev/null
cmake --build "$build/windows" --target tavik2csv -j "$(nproc)" >/dev/null

stage=$build/stage
mkdir -p "$stage"
windows_zip=tavik2csv-$version-windows-x64.zip
linux_tar=tavik2csv-$version-linux-x86_64.tar.gz
deb=tavik2csv_$version-1_amd64.deb
page=tavik2csv-$version.html

# Every archive is what `cmake --install` puts under a prefix
# (cmake/install_layout.cmake), the programs then stripped, every mode and
# time stamp settled.
settle() {
  find "$1" -type d -exec chmod 0755 {} +
  find "$1" -type f -exec chmod 0644 {} +
  chmod 0755 "$2"
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

echo "== $windows_zip"
zip_folder=$stage/windows
cmake --install "$build/windows" --prefix "$zip_folder" >/dev/null
x86_64-w64-mingw32-strip --strip-all "$zip_folder/tavik2csv.exe"
settle "$zip_folder" "$zip_folder/tavik2csv.exe"
rm -f "$out/$windows_zip"
# The files in a fixed order, with no entries for folders; -X leaves out
# the extra fields with owner and access times.
(cd "$zip_folder" && find . -type f -printf '%P\n' | LC_ALL=C sort |
  zip -X -D -q -9 "$out/$windows_zip" -@)

echo "== $linux_tar"
tar_name=tavik2csv-$version-linux-x86_64
tar_folder=$stage/$tar_name
cmake --install "$build/linux" --prefix "$tar_folder" >/dev/null
# As Debian's dh_strip does: the compiler's notes go too.
strip --strip-all --remove-section=.comment --remove-section=.note "$tar_folder/bin/tavik2csv"
settle "$tar_folder" "$tar_folder/bin/tavik2csv"
tar -C "$stage" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" \
  --owner=0 --group=0 --numeric-owner -cf - "$tar_name" | gzip -9 -n >"$out/$linux_tar"

echo "== $deb"
tools/make_deb.sh "$version" "$build/linux" "$stage/deb" "$out/$deb"

echo "== $page"
cp "$built_page" "$out/$page"
chmod 0644 "$out/$page"

(cd "$out" && sha256sum "$windows_zip" "$linux_tar" "$deb" "$page" >SHA256SUMS)
echo "== release files in $out:"
(cd "$out" && ls -l "$windows_zip" "$linux_tar" "$deb" "$page" SHA256SUMS)

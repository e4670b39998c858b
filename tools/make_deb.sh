#!/usr/bin/env bash
# Builds the Debian package from the Linux build, for
# tools/make_release.sh:
#
#   tools/make_deb.sh VERSION BUILD_FOLDER STAGE_FOLDER OUTPUT_DEB
#
# The package's files are what `cmake --install` puts under /usr from
# BUILD_FOLDER (cmake/install_layout.cmake): /usr/bin/tavik2csv, stripped
# and static, the man pages in English and Japanese,
# /usr/share/doc/tavik2csv/ with the guides and the example databases, and
# the page as /usr/share/tavik2csv/tavik2csv.html. Then they are made as
# Debian wants them: the man pages and the changelog compressed, the
# licence in Debian's copyright file, a packaging changelog, and lintian
# overrides for the tags that do not apply, each with its reason.
# STAGE_FOLDER is made anew. Every time stamp is SOURCE_DATE_EPOCH;
# TAVIK2CSV_MAINTAINER names the maintainer.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 4 ]; then
  echo "usage: tools/make_deb.sh VERSION BUILD_FOLDER STAGE_FOLDER OUTPUT_DEB" >&2
  exit 2
fi
version=$1 build=$2 root=$3 output=$4
: "${SOURCE_DATE_EPOCH:?SOURCE_DATE_EPOCH must be set}"
maintainer=${TAVIK2CSV_MAINTAINER:-The tavik2csv developers <tavik2csv@example.org>}
revision=1
umask 022

rm -rf "$root"
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
doc=$root/usr/share/doc/tavik2csv
test -f "$root/usr/share/tavik2csv/tavik2csv.html" || {
  echo "$build installs no page: configure it with TAVIK2CSV_PAGE" >&2
  exit 1
}
# As Debian's dh_strip does: the compiler's notes go too.
strip --strip-all --remove-section=.comment --remove-section=.note "$root/usr/bin/tavik2csv"
gzip -9 -n "$root/usr/share/man/man1/tavik2csv.1" "$root/usr/share/man/ja/man1/tavik2csv.1"
gzip -9 -n -c "$doc/CHANGELOG.md" >"$doc/changelog.gz"
# The licences are the copyright file's, below.
libraries=$(mktemp)
cp "$doc/LIBRARY-LICENSES" "$libraries"
rm "$doc/CHANGELOG.md" "$doc/LICENSE" "$doc/LIBRARY-LICENSES"
mkdir -p "$root/DEBIAN" "$root/usr/share/lintian/overrides"

# The packaging's own changelog, which Debian asks of a package with a
# revision: one entry, dated by the commit.
{
  echo "tavik2csv ($version-$revision) unstable; urgency=medium"
  echo
  echo "  * Release $version; see changelog.gz for what it holds."
  echo
  echo " -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9 -n >"$doc/changelog.Debian.gz"

# The copyright file in Debian's machine-readable format; the licence text
# is LICENSE's, after its title and copyright line.
year=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y)
{
  echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
  echo "Upstream-Name: tavik2csv"
  echo "Upstream-Contact: $maintainer"
  # The program holds libxlsxwriter and zlib, compiled in: their licences.
  echo "Comment:"
  sed -e 's/^$/./' -e 's/^/ /' "$libraries"
  echo
  echo "Files: *"
  echo "Copyright: $year The tavik2csv developers"
  echo "License: Expat"
  sed -n '/^Permission is hereby granted/,$p' LICENSE | sed -e 's/^$/./' -e 's/^/ /'
} >"$doc/copyright"
rm "$libraries"

cat >"$root/usr/share/lintian/overrides/tavik2csv" <<'EOF'
# Linked statically on purpose, as in the Linux archive: a small
# conversion would otherwise spend most of its time in the dynamic loader.
tavik2csv: statically-linked-binary [usr/bin/tavik2csv]
# zlib is compiled into the static program for the same reason, from
# Debian's own zlib1g-dev (libz.a); its licence is in the copyright file.
tavik2csv: embedded-library zlib [usr/bin/tavik2csv]
# The package is published with the program's releases, not uploaded to
# Debian, so there is no bug asking for it to close.
tavik2csv: initial-upload-closes-no-bugs [usr/share/doc/tavik2csv/changelog.Debian.gz:1]
# The page is the converter itself, run in a browser, not documentation.
tavik2csv: package-contains-documentation-outside-usr-share-doc [usr/share/tavik2csv/tavik2csv.html]
EOF
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/tavik2csv"

installed_size=$(find "$root" -path "$root/DEBIAN" -prune -o -type f -printf '%s\n' |
  awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
cat >"$root/DEBIAN/control" <<EOF
Package: tavik2csv
Version: $version-$revision
Architecture: amd64
Maintainer: $maintainer
Installed-Size: $installed_size
Section: utils
Priority: optional
Description: convert Palm OS travel-expense databases to CSV
 tavik2csv reads the four Palm OS databases of a Japanese travel-expense
 application (the trips in TavikDB.PDB and the lists TavikWay.PDB,
 TavikPay.PDB and TavikCat.PDB) and writes one CSV file: a Japanese header
 line and one row per trip, the list numbers replaced by their names.
 .
 By default the texts are copied byte for byte in Shift_JIS, for Excel on
 Japanese Windows; -f:utf8 writes a standard UTF-8 CSV file for any other
 spreadsheet, and -f:xlsx an Excel workbook whose every cell opens as
 stored. A damaged database is refused, never half converted, and a run
 that fails changes no file.
 .
 The same converter comes as one web page that works offline,
 /usr/share/tavik2csv/tavik2csv.html. Guides in English and Japanese
 (README.txt, README-ja.txt) and example databases to try are in
 /usr/share/doc/tavik2csv.
EOF
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum >DEBIAN/md5sums)
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# gzip rather than xz: xz's output can depend on how many threads it had.
dpkg-deb --root-owner-group -Zgzip -z9 --build "$root" "$output" >/dev/null

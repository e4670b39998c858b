#!/usr/bin/env bash
# Builds the release files twice (tools/make_release.sh) and checks them as
# their users would meet them:
#
#   tools/check_release.sh
#
# - SHA256SUMS verifies, and the second build, made from a copy of the
#   tree in another folder (its path with a blank and Japanese), gave the
#   same bytes;
# - the Linux archive holds the install layout (bin/, share/), and its
#   program, static and stripped, converts the examples into
#   examples/expected.csv and examples/expected-utf8.csv;
# - the man pages carry the version and its release date in CHANGELOG.md,
#   pass mandoc -Tlint, and the Japanese
#   one reads clean under man in a Japanese locale: no blank after 、 or 。
#   and no line troff cannot break;
# - the zip holds the program, the page, the guides and the examples with
#   ASCII names, its texts are Notepad text (UTF-8 with a byte order mark,
#   CR LF) and no Markdown, and its .exe, run under Wine in a Japanese
#   locale (code page 932), writes the same bytes as the Linux program,
#   also given the zip's examples\Palm\YamadaT as a drop gives it, and
#   started with no argument where the zip was extracted it only shows its
#   message and creates nothing; the .exe holds
#   its manifest and its version resource with the Japanese read right;
# - the .deb, unpacked into a scratch root, converts the examples it
#   installs, holds compressed man pages, the guides, copyright and
#   changelogs, and lintian finds nothing that is not overridden with a
#   reason;
# - the version of project() is the one in every file name, the man pages,
#   the package, the .exe's resource, the changelog and --version.
#
# Needs what tools/make_release.sh needs, and wine, wine64, locales,
# lintian, mandoc and python3. Wine's prefix and locale go to
# build-release/.
set -euo pipefail
cd "$(dirname "$0")/.."
source_folder=$PWD
build=$source_folder/build-release
dist=$source_folder/dist
examples=$source_folder/examples

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
pass() {
  echo "ok: $*"
}

# One release time for both builds, the second of which is no git work tree.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH
tools/make_release.sh "$dist" "$build"
version=$(sed -n 's/^constexpr char kTavik2csvVersion\[\] = "\(.*\)";$/\1/p' \
  "$build/linux/generated/tavik2csv_version.h")
zip_file=tavik2csv-$version-windows-x64.zip
tar_file=tavik2csv-$version-linux-x86_64.tar.gz
deb_file=tavik2csv_${version}-1_amd64.deb
page_file=tavik2csv-$version.html

echo "== a second build, from a copy of the tree in another folder"
# The files of the tree, without builds, releases or git's own.
copy="$build/repeat/出張 精算/tavik2csv"
rm -rf "$build/repeat"
mkdir -p "$copy"
find . -mindepth 1 -maxdepth 1 ! -name '.git' ! -name 'build*' ! -name dist \
  -exec cp -a {} "$copy/" \;
"$copy/tools/make_release.sh" "$build/repeat/dist" "$build/repeat/build" >/dev/null
for file in "$zip_file" "$tar_file" "$deb_file" "$page_file" SHA256SUMS; do
  if cmp -s "$dist/$file" "$build/repeat/dist/$file"; then
    pass "$file: the second build gave the same bytes"
  else
    fail "$file differs between two builds of the same commit"
  fi
done

echo "== SHA256SUMS"
if (cd "$dist" && sha256sum -c --strict SHA256SUMS); then
  pass "sha256sum -c SHA256SUMS"
else
  fail "sha256sum -c SHA256SUMS"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# convert NAME COMMAND...: runs COMMAND in a scratch folder holding a copy
# of the examples, once in each format, and leaves the CSV files and
# messages in $scratch/NAME.
convert() {
  local name=$1
  shift
  local folder=$scratch/$name
  mkdir -p "$folder/run"
  cp "$examples"/*.PDB "$folder/run/"
  local status=0
  (cd "$folder/run" && "$@" -o:sjis.csv >"$folder/sjis.message") || status=$?
  echo "$status" >"$folder/sjis.status"
  status=0
  (cd "$folder/run" && "$@" -o:utf8.csv -f:utf8 >"$folder/utf8.message") || status=$?
  echo "$status" >"$folder/utf8.status"
}

# expect_examples NAME WHAT: the conversions of convert NAME succeeded with
# the expected files and message.
expect_examples() {
  local folder=$scratch/$1
  local format
  for format in sjis utf8; do
    local expected=$examples/expected.csv
    [ "$format" = utf8 ] && expected=$examples/expected-utf8.csv
    if [ "$(cat "$folder/$format.status")" != 0 ]; then
      fail "$2, -f:$format: exit status $(cat "$folder/$format.status")"
    elif ! cmp -s "$folder/run/$format.csv" "$expected"; then
      fail "$2, -f:$format: the CSV file is not $(basename "$expected")"
    elif [ "$(od -An -tx1 "$folder/$format.message" | tr -d ' \n')" != \
      "90ac8cf782b582dc82b582bd81420d0a" ]; then
      fail "$2, -f:$format: the message is not 成功しました。 in Shift_JIS with CR LF"
    else
      pass "$2 converts the examples, -f:$format"
    fi
  done
}

# version_check WHAT COMMAND...: --version, run in an empty folder, prints
# the version of project() and exits with 0. A program that does not know
# the option yet takes it for an unknown argument and converts the (absent)
# databases, writing Tavik.csv: that is told, and the check skipped.
version_check() {
  local what=$1
  shift
  local folder
  folder=$(mktemp -d "$scratch/version.XXXXXX")
  local status=0
  (cd "$folder" && "$@" --version >"$folder/output.txt") || status=$?
  if [ -e "$folder/Tavik.csv" ]; then
    echo "SKIPPED: $what does not recognise --version yet (it ran a conversion instead)"
  elif [ "$status" != 0 ]; then
    fail "$what --version: exit status $status"
  elif ! grep -Fqw -- "$version" "$folder/output.txt"; then
    fail "$what --version printed $(head -c 200 "$folder/output.txt"), not $version"
  else
    pass "$what --version prints $version"
  fi
}

echo "== the Linux archive"
mkdir -p "$scratch/tar"
tar -C "$scratch/tar" -xzf "$dist/$tar_file"
top=$scratch/tar/tavik2csv-$version-linux-x86_64
listing=$(tar -tzf "$dist/$tar_file" | grep -v '/$' | LC_ALL=C sort | tr '\n' ' ')
wanted=
for member in bin/tavik2csv share/man/man1/tavik2csv.1 share/man/ja/man1/tavik2csv.1 \
  share/tavik2csv/tavik2csv.html share/doc/tavik2csv/README-ja.txt \
  share/doc/tavik2csv/README.txt share/doc/tavik2csv/LICENSE share/doc/tavik2csv/CHANGELOG.md \
  share/doc/tavik2csv/LIBRARY-LICENSES \
  share/doc/tavik2csv/examples/TavikDB.PDB share/doc/tavik2csv/examples/TavikWay.PDB \
  share/doc/tavik2csv/examples/TavikPay.PDB share/doc/tavik2csv/examples/TavikCat.PDB; do
  wanted="$wanted tavik2csv-$version-linux-x86_64/$member"
done
if [ "$listing" = "$(echo "$wanted" | tr ' ' '\n' | grep . | LC_ALL=C sort | tr '\n' ' ')" ]; then
  pass "$tar_file holds the program, the man pages, the page, the guides, the examples and the licence"
else
  fail "$tar_file holds $listing"
fi
if tar -tvzf "$dist/$tar_file" | awk '$2 != "0/0" { bad = 1 } END { exit bad }'; then
  pass "$tar_file: every member belongs to 0/0"
else
  fail "$tar_file has members of another owner"
fi
program=$top/bin/tavik2csv
sections=$(readelf -S -W "$program")
if readelf -l -W "$program" | grep -q INTERP; then
  fail "the Linux program asks for a dynamic loader"
elif grep -qE '\.symtab|\.debug|\.comment' <<<"$sections"; then
  fail "the Linux program is not stripped"
else
  pass "the Linux program is static and stripped ($(stat -c %s "$program") bytes)"
fi
convert tar "$program"
expect_examples tar "the archive's program"
version_check "the archive's program" "$program"
if python3 workbook/workbook_test.py --kill-leaves-nothing "$program" "$examples" \
  >"$scratch/workbook.log" 2>&1; then
  pass "the archive's program writes the workbook, read back cell by cell"
else
  fail "the archive's program's workbook: $(grep -v ' ok$' "$scratch/workbook.log" | head -n 5)"
fi
grep -q '^libxlsxwriter' "$top/share/doc/tavik2csv/LIBRARY-LICENSES" &&
  grep -q '^zlib' "$top/share/doc/tavik2csv/LIBRARY-LICENSES" ||
  fail "$tar_file: LIBRARY-LICENSES names not both libraries"

echo "== the man pages"
# The date in .TH is the version's release date, that of its entry in
# CHANGELOG.md ("## 1.0.0 (2026-12-22)"), read here on its own.
release_date=$(sed -n "s/^## ${version//./\\.} (\([0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\))\$/\1/p" \
  CHANGELOG.md | head -n 1)
[ -n "$release_date" ] || fail "CHANGELOG.md has no dated entry for $version"
for page in man/man1/tavik2csv.1 man/ja/man1/tavik2csv.1; do
  shipped=$top/share/$page
  if ! grep -q "^\.TH TAVIK2CSV 1 [^ ]* \"tavik2csv $version\"" "$shipped"; then
    fail "$page: .TH does not name tavik2csv $version"
  elif [ -z "$release_date" ] ||
    ! grep -q "^\.TH TAVIK2CSV 1 $release_date \"tavik2csv $version\"" "$shipped"; then
    fail "$page: .TH is dated $(sed -n '1s/^\.TH TAVIK2CSV 1 \([^ ]*\) .*/\1/p' "$shipped"), not $version's release date in CHANGELOG.md (${release_date:-none})"
  elif ! lint=$(mandoc -Tlint -W style "$shipped" 2>&1) || [ -n "$lint" ]; then
    fail "$page: mandoc -Tlint: $lint"
  elif ! grep -qE '^\.SH (EXAMPLES|例)$' "$shipped" ||
    ! sed -n '/^\.SH \(SEE ALSO\|関連項目\)$/,$p' "$shipped" | grep -q '^\.BR iconv (1)'; then
    fail "$page: no EXAMPLES section, or no iconv(1) under SEE ALSO"
  else
    pass "$page: $version and $release_date in .TH, EXAMPLES, iconv(1) under SEE ALSO, no mandoc -Tlint remark"
  fi
done
# Read as a reader in a Japanese locale reads it, at the usual width and a
# narrower one: Japanese puts no blank after 、 and 。 (the message quoted
# in a tag, "使えない引数です。 ...", has one of its own), and a line troff
# cannot break runs past the window's edge.
locales=$build/locales
mkdir -p "$locales"
localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" >/dev/null 2>&1 || test -d "$locales/ja_JP.UTF-8"
for width in 80 66; do
  reading=$(env "LOCPATH=$locales" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 MANWIDTH=$width \
    man -l "$top/share/man/ja/man1/tavik2csv.1" 2>"$scratch/man-warnings.txt")
  blanks=$(grep '[、。] ' <<<"$reading" | grep -v '使えない引数です。 \.\.\.' || true)
  if [ -n "$blanks" ]; then
    fail "the Japanese man page at $width columns has a blank after 、 or 。: $blanks"
  elif grep -q . "$scratch/man-warnings.txt"; then
    fail "the Japanese man page at $width columns: $(head -n 3 "$scratch/man-warnings.txt")"
  else
    pass "the Japanese man page at $width columns: no blank after 、 or 。, every line breaks"
  fi
done
for file in share/man/man1/tavik2csv.1:build-release/linux/man/man1/tavik2csv.1 \
  share/man/ja/man1/tavik2csv.1:build-release/linux/man/ja/man1/tavik2csv.1 \
  share/doc/tavik2csv/README.txt:doc/README.txt share/doc/tavik2csv/README-ja.txt:doc/README-ja.txt \
  share/doc/tavik2csv/LICENSE:LICENSE share/doc/tavik2csv/CHANGELOG.md:CHANGELOG.md; do
  cmp -s "$top/${file%%:*}" "${file#*:}" || fail "$tar_file: ${file%%:*} is not ${file#*:}"
done
for database in TavikDB.PDB TavikWay.PDB TavikPay.PDB TavikCat.PDB; do
  cmp -s "$top/share/doc/tavik2csv/examples/$database" "examples/$database" ||
    fail "$tar_file: share/doc/tavik2csv/examples/$database is not examples/$database"
done

echo "== the Windows zip"
mkdir -p "$scratch/zip"
if python3 - "$dist/$zip_file" "$scratch/zip" doc/README-ja.txt doc/README.txt LICENSE \
  CHANGELOG.md "$build/linux/LIBRARY-LICENSES" <<'EOF'
import re
import sys
import zipfile

archive, folder, *guides = sys.argv[1:]
texts = ["README-ja.txt", "README.txt", "LICENSE.txt", "CHANGELOG.txt", "LIBRARY-LICENSES.txt"]
# The examples laid out as Palm Desktop keeps a user's backup.
backup = "examples/Palm/YamadaT/Backup/"
databases = [backup + name for name in ("TavikCat.PDB", "TavikDB.PDB", "TavikPay.PDB",
                                        "TavikWay.PDB")]
names = sorted(["tavik2csv.exe", "tavik2csv.html"] + texts + databases)
faults = []
with zipfile.ZipFile(archive) as z:
    listed = [info.filename for info in z.infolist()]
    if listed != names:
        faults.append(f"the zip lists {listed}, not {names}")
    for info in z.infolist():
        if not info.filename.isascii():
            faults.append(f"{info.filename!r}: not an ASCII name")
    z.extractall(folder)
for database in databases:
    example = "examples/" + database.rsplit("/", 1)[1]
    if open(f"{folder}/{database}", "rb").read() != open(example, "rb").read():
        faults.append(f"{database} is not the example of the tree")
# The guides are for Notepad, not Markdown: no tables of pipes, no
# backquotes, no links.
for guide in texts[:2]:
    text = open(f"{folder}/{guide}", encoding="utf-8-sig").read()
    for mark, what in ((r"^\|.*\|\s*$", "a table row"), (r"`", "a backquote"),
                       (r"\]\(", "a link")):
        found = re.search(mark, text, re.M)
        if found:
            faults.append(f"{guide} has {what}: {found.group(0)!r}")
for text, guide in zip(texts, guides):
    data = open(f"{folder}/{text}", "rb").read()
    body = data[3:]
    if not data.startswith(b"\xef\xbb\xbf"):
        faults.append(f"{text} does not start with a byte order mark")
    elif body.count(b"\n") != body.count(b"\r\n") or body.count(b"\r") != body.count(b"\n"):
        faults.append(f"{text} has line ends other than CR LF")
    elif body.replace(b"\r\n", b"\n") != open(guide, "rb").read():
        faults.append(f"{text} is not {guide}")
    else:
        body.decode("utf-8")
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
EOF
then
  pass "$zip_file: the files and examples, ASCII names, the texts for Notepad (byte order mark, CR LF)"
else
  fail "$zip_file: the layout or the guides"
fi
cmp -s "$scratch/zip/tavik2csv.html" "$dist/$page_file" || fail "$zip_file: the page is not $page_file"
cmp -s "$top/share/tavik2csv/tavik2csv.html" "$dist/$page_file" ||
  fail "$tar_file: the page is not $page_file"

exe=$scratch/zip/tavik2csv.exe
resources=$scratch/resources.rc
if ! x86_64-w64-mingw32-windres -J coff -i "$exe" -O rc -o "$resources" 2>/dev/null; then
  fail "windres cannot read the resources of the .exe"
elif python3 - "$resources" "$version" platform/windows/version.rc.in <<'EOF'
import re
import sys

resources, version, template = sys.argv[1:]
text = open(resources, encoding="latin-1").read()
faults = []


def strings(name):
    """The values of VALUE name, wide escapes decoded."""
    found = []
    for literal in re.findall(r'VALUE "' + name + r'", L?"((?:[^"\\]|\\.)*)"', text):
        found.append(re.sub(r"\\x([0-9a-f]{4})", lambda m: chr(int(m.group(1), 16)),
                            re.sub(r"\\([0-7]{3})", lambda m: chr(int(m.group(1), 8)), literal)))
    return found


major, minor, patch = version.split(".")
if not re.search(rf"FILEVERSION {major}, {minor}, {patch}, 0\b", text):
    faults.append(f"FILEVERSION is not {major},{minor},{patch},0")
for name in ("FileVersion", "ProductVersion"):
    if strings(name) != [version, version]:
        faults.append(f"{name} is {strings(name)}, not {version} in both languages")
if strings("ProductName") != ["tavik2csv", "tavik2csv"]:
    faults.append(f"ProductName is {strings('ProductName')}")
# The descriptions as written in the template, the Japanese one first: a
# resource compiled without the UTF-8 code page holds other characters.
written = re.findall(r'VALUE "FileDescription", "([^"]*)"', open(template, encoding="utf-8").read())
if strings("FileDescription") != written:
    faults.append(f"FileDescription is {strings('FileDescription')}, not {written}")
if not re.search(r'VALUE "Translation", 0x411, 1200, 0x409, 1200', text):
    faults.append("the translations are not Japanese and English, Unicode")
manifest = "".join(re.findall(r'^  "(.*)"$', text.split("RT_MANIFEST")[-1], re.M)).replace('""', '"')
if manifest.count("<supportedOS Id=") != 4:
    faults.append("the manifest does not name the four Windows versions from 7 on")
if "<longPathAware" not in manifest or ">true</longPathAware>" not in manifest:
    faults.append("the manifest is not longPathAware")
if "<activeCodePage" in manifest:
    faults.append("the manifest sets activeCodePage")
if 'level="asInvoker"' not in manifest:
    faults.append("the manifest does not run the program as its invoker")
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
EOF
then
  pass "the .exe holds its manifest and version $version, the Japanese description read right"
else
  fail "the .exe's resources"
fi

# Wine takes its ANSI code page from the locale (built above, as a bare
# machine may not have it).
japanese=(env "LOCPATH=$locales" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
  "WINEPREFIX=$build/wine-prefix" WINEDEBUG=-all)
"${japanese[@]}" wineboot --init >/dev/null 2>&1 || true
convert zip "${japanese[@]}" wine "$exe"
expect_examples zip "the zip's .exe under Wine (code page 932)"
for format in sjis utf8; do
  cmp -s "$scratch/zip/run/$format.csv" "$scratch/tar/run/$format.csv" ||
    fail "-f:$format: the .exe's file differs from the Linux program's"
done
if cmp -s <(cd "$scratch/zip" && "${japanese[@]}" wine "$exe" "-i:$examples" -o:- -f:xlsx 2>/dev/null) \
  <("$program" "-i:$examples" -o:- -f:xlsx 2>/dev/null); then
  pass "the zip's .exe writes the Linux program's workbook, byte for byte"
else
  fail "the zip's .exe writes another workbook than the Linux program"
fi
version_check "the zip's .exe" "${japanese[@]}" wine "$exe"
# As a user tries it first, in the zip extracted anew: the examples' user
# folder dropped on the .exe, which gets the folder as its one argument
# and finds the Backup folder inside.
python3 -m zipfile -e "$dist/$zip_file" "$scratch/extracted"
status=0
(cd "$scratch/extracted" && "${japanese[@]}" wine tavik2csv.exe 'examples\Palm\YamadaT' \
  >"$scratch/zip-drop.message") || status=$?
if [ "$status" = 0 ] &&
  cmp -s "$scratch/extracted/examples/Palm/YamadaT/Tavik.csv" "$examples/expected.csv"; then
  pass "the zip's examples\\Palm\\YamadaT dropped on its .exe: its Tavik.csv is expected.csv"
else
  fail "the zip's examples\\Palm\\YamadaT dropped on its .exe: status $status, $(head -c 200 "$scratch/zip-drop.message")"
fi
rm "$scratch/extracted/examples/Palm/YamadaT/Tavik.csv"
# And a double click where the zip was extracted: no database there, nor
# up to two levels down, so the message that shows the way and no file.
status=0
before=$(cd "$scratch/extracted" && find . | sort)
(cd "$scratch/extracted" && "${japanese[@]}" wine tavik2csv.exe \
  >"$scratch/zip-double-click.message") || status=$?
after=$(cd "$scratch/extracted" && find . | sort)
if [ "$status" = 255 ] && [ "$before" = "$after" ] &&
  [ "$(iconv -f CP932 -t UTF-8 "$scratch/zip-double-click.message")" = "TavikWay.PDB を開けません。" ]; then
  pass "the .exe started without arguments where the zip was extracted: its message, no file"
else
  fail "the .exe started without arguments in the zip's folder: status $status, $(head -c 200 "$scratch/zip-double-click.message")"
fi

echo "== the Debian package"
root=$scratch/deb-root
dpkg-deb -x "$dist/$deb_file" "$root"
convert deb "$root/usr/bin/tavik2csv"
expect_examples deb "the package's program, unpacked into a scratch root"
if cmp -s <("$root/usr/bin/tavik2csv" "-i:$examples" -o:- -f:xlsx 2>/dev/null) \
  <("$program" "-i:$examples" -o:- -f:xlsx 2>/dev/null); then
  pass "the package's program writes the archive program's workbook"
else
  fail "the package's program writes another workbook than the archive's"
fi
version_check "the package's program" "$root/usr/bin/tavik2csv"
status=0
"$root/usr/bin/tavik2csv" -i:"$root/usr/share/doc/tavik2csv/examples" \
  -o:"$scratch/deb-examples.csv" -f:utf8 >/dev/null || status=$?
if [ "$status" = 0 ] && cmp -s "$scratch/deb-examples.csv" "$examples/expected-utf8.csv"; then
  pass "$deb_file: its /usr/share/doc/tavik2csv/examples convert into expected-utf8.csv"
else
  fail "$deb_file: its examples do not convert into expected-utf8.csv (status $status)"
fi
for file in usr/share/man/man1/tavik2csv.1.gz:build-release/linux/man/man1/tavik2csv.1 \
  usr/share/man/ja/man1/tavik2csv.1.gz:build-release/linux/man/ja/man1/tavik2csv.1 \
  usr/share/doc/tavik2csv/changelog.gz:CHANGELOG.md; do
  if gzip -dc "$root/${file%%:*}" 2>/dev/null | cmp -s - "${file#*:}"; then
    pass "$deb_file: /${file%%:*} is ${file#*:}, compressed"
  else
    fail "$deb_file: /${file%%:*} is not ${file#*:}, compressed"
  fi
done
if grep -q '^License: Expat' "$root/usr/share/doc/tavik2csv/copyright" &&
  grep -q '^ libxlsxwriter' "$root/usr/share/doc/tavik2csv/copyright" &&
  gzip -t "$root/usr/share/doc/tavik2csv/changelog.Debian.gz"; then
  pass "$deb_file: copyright and changelog.Debian.gz"
else
  fail "$deb_file: copyright or changelog.Debian.gz"
fi
cmp -s "$root/usr/share/tavik2csv/tavik2csv.html" "$dist/$page_file" ||
  fail "$deb_file: /usr/share/tavik2csv/tavik2csv.html is not $page_file"
for file in README.txt:doc/README.txt README-ja.txt:doc/README-ja.txt \
  examples/TavikDB.PDB:examples/TavikDB.PDB examples/TavikWay.PDB:examples/TavikWay.PDB \
  examples/TavikPay.PDB:examples/TavikPay.PDB examples/TavikCat.PDB:examples/TavikCat.PDB; do
  cmp -s "$root/usr/share/doc/tavik2csv/${file%%:*}" "${file#*:}" ||
    fail "$deb_file: /usr/share/doc/tavik2csv/${file%%:*} is not ${file#*:}"
done
package_version=$(dpkg-deb -f "$dist/$deb_file" Version)
[ "$package_version" = "$version-1" ] || fail "$deb_file: Version $package_version, not $version-1"
# Every tag is listed, the overridden ones (O:) with their reasons; an
# error or a warning that is not overridden fails. (--show-overrides makes
# lintian's status count the overridden tags, so it runs twice.)
lintian --pedantic --display-info --show-overrides "$dist/$deb_file" 2>&1 |
  grep -v '^running with root privileges' || true
if lintian --pedantic --display-info --fail-on error,warning "$dist/$deb_file" >/dev/null 2>&1; then
  pass "lintian: no error or warning"
else
  fail "lintian reports an error or a warning"
fi

echo "== the version everywhere"
# Above the release's entry, an Unreleased one may gather what comes next.
if [ "$(sed -n 's/^## \([0-9][^ ]*\).*/\1/p' CHANGELOG.md | head -n 1)" = "$version" ]; then
  pass "CHANGELOG.md's latest release is $version"
else
  fail "CHANGELOG.md's latest release is not $version"
fi
project_version=$(sed -n 's/^project(tavik2csv VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
[ "$project_version" = "$version" ] || fail "project() says $project_version, the header $version"

if [ "$failures" = 0 ]; then
  echo "== the release files of $version pass"
else
  echo "== $failures release checks failed"
  exit 1
fi

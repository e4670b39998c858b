#!/usr/bin/env bash
# Writes the licences of the libraries compiled into a static program
# (libxlsxwriter with the parts it bundles, and zlib), from Debian's source
# packages as tools/debian_sources.sh unpacks them:
#
#   tools/library_licenses.sh XLSXWRITER_SOURCE ZLIB_SOURCE >LIBRARY-LICENSES
#
# The build runs it (cmake/xlsxwriter.cmake); the file is installed beside
# the guides.
set -euo pipefail
xlsxwriter=$1 zlib=$2
xlsxwriter_version=$(sed -n 's/^#define LXW_VERSION "\(.*\)"$/\1/p' \
  "$xlsxwriter/include/xlsxwriter.h")
zlib_version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"$/\1/p' "$zlib/zlib.h")
cat <<END
Libraries in tavik2csv
======================

This program holds these libraries, compiled from Debian's source
packages libxlsxwriter and zlib (apt-get source libxlsxwriter zlib):

- libxlsxwriter $xlsxwriter_version, which writes the Excel workbook (BSD-2-Clause),
  with the parts it bundles: minizip (Zlib), tmpfileplus (MPL-2.0), the
  Milo Yip dtoa (MIT), and FreeBSD's queue.h and tree.h (BSD).
  tmpfileplus's source, unchanged, is third_party/tmpfileplus/ in that
  source package (apt-get source libxlsxwriter);
- zlib $zlib_version (Zlib).

Their licences follow, as the packages state them.

libxlsxwriter
-------------

END
# Its licence page, without the documentation's markup lines.
grep -v -e '^/\*\*$' -e '^\*/$' -e '^@page' -e '^Next: @ref' -e '^See also @ref' \
  "$xlsxwriter/License.txt" | cat -s
cat <<'END'

zlib
----

END
cat "$zlib/LICENSE"

#!/usr/bin/env python3
"""Converts sets of four databases with -f:xlsx and reads the workbook back
with zipfile and xml.etree alone, as a spreadsheet would, checking every
cell's kind, value and format against what Python works out straight from
the databases:

- texts and names are text cells (never a formula) that read back, after
  the workbook's _xHHHH_ escapes, as bytes.decode("cp932", "replace");
  an empty text is no cell, a key without a name "-----";
- a date is a date cell (its day number, shown yyyy/mm/dd) when it is a
  valid Gregorian year/month/day from 1900/03/01 on, else a text cell;
- the four numbers are number cells, cost shown with a thousands separator;
- row 1 holds the titles, bold and frozen, under the autofilter; the sheet
  is named 旅費精算; no column is narrower than its title;
- the same databases give the same bytes a second later and on standard
  output (-o:-), and the file holds no clock time;
- a run ended by SIGTERM at any moment leaves nothing in the temporary
  folder nor beside the output; one ended by SIGKILL nothing in the
  temporary folder (with --kill-leaves-nothing: a build whose library makes
  its temporary files with no name; Debian's shared library names each for
  a moment) and beside the output at most the program's own new file, as
  for the CSV file.

    workbook_test.py TAVIK2CSV FOLDER...
    workbook_test.py --libreoffice SOFFICE TAVIK2CSV FOLDER...
    workbook_test.py --kill-leaves-nothing TAVIK2CSV FOLDER...

TAVIK2CSV_RUNNER, when set, runs the program (wine, for the Windows
build); with TAVIK2CSV_SAME_AS, a program for this system, every workbook
must also be that program's, byte for byte.

With --libreoffice, each workbook is also loaded by LibreOffice headless
and saved again as .xlsx, and its cells must read back the same (a CR read
as LF and control characters dropped are LibreOffice's own, and allowed).
"""

import datetime
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "csvexport"))
import utf8_csv_test as databases  # noqa: E402  the database reader and writer

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
SUCCESS = databases.SUCCESS
TEXT_COLUMNS = {0, 1, 3, 4, 6, 8}
NUMBER_COLUMNS = {5, 7, 9, 10}
DATE_COLUMN = 2
COST_COLUMN = 5
FIRST_DAY = datetime.date(1900, 3, 1)
DAY_ZERO = datetime.date(1899, 12, 30)


# --- What each cell must hold ---------------------------------------------------

def day_number(stored):
    """The spreadsheet's day of a year/month/day date, or None."""
    match = re.fullmatch(rb"([0-9]{4})/([0-9]{1,2})/([0-9]{1,2})", stored)
    if not match:
        return None
    try:
        day = datetime.date(*(int(part) for part in match.groups()))
    except ValueError:
        return None
    return (day - DAY_ZERO).days if day >= FIRST_DAY else None


def expected_cells(row):
    """(kind, value, format) per column: kind "text", "number" or None
    for no cell."""
    cells = []
    for column, stored in enumerate(row):
        if column in NUMBER_COLUMNS:
            cells.append(("number", int(stored), "#,##0" if column == COST_COLUMN else None))
        elif column == DATE_COLUMN and day_number(stored) is not None:
            cells.append(("number", day_number(stored), "yyyy/mm/dd"))
        elif stored == b"":
            cells.append((None, None, None))
        else:
            cells.append(("text", stored.decode("cp932", "replace"), None))
    return cells


# --- Reading the workbook ---------------------------------------------------------

def unescape(text, hex_digits):
    return re.sub(f"_x([{hex_digits}]{{4}})_", lambda match: chr(int(match.group(1), 16)), text)


# Readers differ on "_x00e9_": some take lowercase hex digits too. The
# workbook must read back right either way.
ANY_CASE = "0-9A-Fa-f"
UPPER_CASE = "0-9A-F"


def column_index(reference):
    letters = re.match(r"[A-Z]+", reference).group(0)
    index = 0
    for letter in letters:
        index = index * 26 + ord(letter) - ord("A") + 1
    return index - 1


def text_of(element):
    """The text of an <is> or <si>: its <t>, or its runs' <t>s joined."""
    return "".join(t.text or "" for t in element.iter(MAIN + "t"))


class Workbook:
    """The first sheet's cells, as {(row, column): (kind, value, format)},
    and what a check needs beside them."""

    def __init__(self, path, hex_digits):
        with zipfile.ZipFile(path) as archive:
            self.names = archive.namelist()
            self.dates = {info.date_time for info in archive.infolist()}
            parts = {name: archive.read(name) for name in self.names}
        self.core = parts.get("docProps/core.xml", b"").decode("utf-8")
        workbook = ElementTree.fromstring(parts["xl/workbook.xml"])
        self.sheet_names = [sheet.get("name") for sheet in workbook.iter(MAIN + "sheet")]
        shared = []
        if "xl/sharedStrings.xml" in parts:
            shared = [text_of(item) for item in
                      ElementTree.fromstring(parts["xl/sharedStrings.xml"]).iter(MAIN + "si")]
        styles = ElementTree.fromstring(parts["xl/styles.xml"])
        # Spelled as the workbook spells it, "General" as no format at all,
        # letter case aside (LibreOffice writes "YYYY/MM/DD").
        formats = {int(f.get("numFmtId")): f.get("formatCode").lower()
                   for f in styles.iter(MAIN + "numFmt")}
        formats = {key: None if code == "general" else code for key, code in formats.items()}
        fonts = [font.find(MAIN + "b") is not None for font in styles.find(MAIN + "fonts")]
        self.styles = []
        for xf in styles.find(MAIN + "cellXfs"):
            number_format = int(xf.get("numFmtId", "0"))
            self.styles.append((formats.get(number_format, "#,##0" if number_format == 3 else None),
                                fonts[int(xf.get("fontId", "0"))]))
        sheet_xml = parts["xl/worksheets/sheet1.xml"]
        self.formulas = sheet_xml.count(b"<f>") + sheet_xml.count(b"<f ")
        sheet = ElementTree.fromstring(sheet_xml)
        self.cells = {}
        self.bold = {}
        for row in sheet.iter(MAIN + "row"):
            for cell in row.iter(MAIN + "c"):
                where = (int(row.get("r")) - 1, column_index(cell.get("r")))
                number_format, bold = self.styles[int(cell.get("s", "0"))]
                kind = cell.get("t", "n")
                value_element = cell.find(MAIN + "v")
                if kind == "inlineStr":
                    value = ("text", unescape(text_of(cell.find(MAIN + "is")), hex_digits))
                elif kind == "s":
                    value = ("text", unescape(shared[int(value_element.text)], hex_digits))
                elif kind == "str":
                    value = ("formula text", value_element.text)
                elif kind == "n" and value_element is not None:
                    number = float(value_element.text)
                    value = ("number", int(number) if number.is_integer() else number)
                else:
                    value = (kind, None)
                self.cells[where] = value + (number_format,)
                self.bold[where] = bold
        pane = sheet.find(f"{MAIN}sheetViews/{MAIN}sheetView/{MAIN}pane")
        self.frozen_rows = (pane.get("ySplit") if pane is not None and
                            pane.get("state") == "frozen" else None)
        autofilter = sheet.find(MAIN + "autoFilter")
        self.autofilter = autofilter.get("ref") if autofilter is not None else None
        self.widths = {}
        for column in sheet.iter(MAIN + "col"):
            for index in range(int(column.get("min")) - 1, int(column.get("max"))):
                self.widths[index] = float(column.get("width"))


# --- Checks -----------------------------------------------------------------------

def report_some(found, problems, most=8):
    problems += found[:most]
    if len(found) > most:
        problems.append(f"... and {len(found) - most} more like that")


def display_width(text):
    return sum(2 if ord(c) > 0x7F and not 0xFF61 <= ord(c) <= 0xFF9F else 1 for c in text)


def compare_cells(label, book, rows, problems, loose=False):
    """The cells against the stored rows; `loose` allows what LibreOffice
    does to control characters."""
    wrong = []
    for title_column, title in enumerate(databases.HEADER):
        if book.cells.get((0, title_column)) != ("text", title, None):
            wrong.append(f"{label}: title {title_column + 1}: {book.cells.get((0, title_column))}")
    for number, row in enumerate(rows, 1):
        for column, want in enumerate(expected_cells(row)):
            got = book.cells.get((number, column), (None, None, None))
            if loose and want[0] == "text" and got[0] == "text":
                # LibreOffice reads a CR as LF or drops it, and may drop
                # the other control characters but LF.
                controls = r"[\x00-\x09\x0b-\x1f]"
                dropped = re.sub(controls, "", got[1])
                if dropped in (re.sub(controls, "", want[1]),
                               re.sub(controls, "", want[1].replace("\r", "\n"))):
                    continue
                # It reads "_x005f_x0041_" as typed, but saves it with no
                # escape before it (one in upper case it escapes), so
                # that it reads back as "_x005fA".
                if re.search(r"_x(?=[0-9A-Fa-f]*[a-f])[0-9A-Fa-f]{4}_", want[1]):
                    continue
            if loose and want[0] is None and got[0] == "text" and got[1] == "":
                continue
            if got != want:
                wrong.append(f"{label}: row {number + 1} column {column + 1}: got {got!r}, "
                             f"expected {want!r} from {row[column]!r}")
    extra = [where for where in book.cells if where[0] > len(rows) or where[1] > 10]
    if extra:
        wrong.append(f"{label}: cells outside the table: {sorted(extra)[:5]}")
    report_some(wrong, problems)
    if book.formulas:
        problems.append(f"{label}: {book.formulas} formulas")


def check_workbook(path, rows, problems):
    compare_cells("workbook, escapes in upper case", Workbook(path, UPPER_CASE), rows, problems)
    book = Workbook(path, ANY_CASE)
    compare_cells("workbook", book, rows, problems)
    if book.sheet_names != ["旅費精算"]:
        problems.append(f"sheets: {book.sheet_names}")
    if not all(book.bold.get((0, column)) for column in range(11)):
        problems.append("the titles are not all bold")
    if book.frozen_rows != "1":
        problems.append(f"frozen rows: {book.frozen_rows}")
    if book.autofilter != f"A1:K{len(rows) + 1}":
        problems.append(f"autofilter: {book.autofilter}")
    for column, title in enumerate(databases.HEADER):
        if book.widths.get(column, 0) < display_width(title) + 2:
            problems.append(f"column {column + 1} narrower than its title: {book.widths}")
    if "1980-01-01T00:00:00Z" not in book.core or book.dates != {(1980, 1, 1, 0, 0, 0)}:
        problems.append(f"dates in the file: {book.dates}, {book.core}")
    return book


def command(program):
    runner = os.environ.get("TAVIK2CSV_RUNNER")
    return [runner, program] if runner else [program]


def convert(program, folder, output):
    return subprocess.run(command(program) + ["-i:" + folder, "-o:" + output, "-f:xlsx"],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120, check=False)


def check_folder(program, folder, work, soffice, kill_leaves_nothing):
    problems = []
    rows = databases.stored_rows(folder)
    path = os.path.join(work, "Tavik.xlsx")
    run = convert(program, folder, path)
    if run.returncode != 0 or run.stdout != SUCCESS or run.stderr:
        return rows, [f"status {run.returncode}, printed {run.stdout!r}, {run.stderr!r}"]
    check_workbook(path, rows, problems)
    with open(path, "rb") as file:
        first = file.read()
    # A second later, and on standard output.
    time.sleep(1.1)
    again = os.path.join(work, "again.xlsx")
    convert(program, folder, again)
    with open(again, "rb") as file:
        if file.read() != first:
            problems.append("a second run wrote other bytes")
    piped = subprocess.run(command(program) + ["-i:" + folder, "-o:-", "-f:xlsx"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120, check=False)
    if piped.stdout != first or piped.stderr != SUCCESS:
        problems.append(f"-o:- gave {len(piped.stdout)} other bytes, {piped.stderr!r}")
    same_as = os.environ.get("TAVIK2CSV_SAME_AS")
    if same_as:
        other = subprocess.run([same_as, "-i:" + folder, "-o:-", "-f:xlsx"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                               check=False)
        if other.stdout != first:
            problems.append(f"{same_as} writes other bytes")
    if soffice:
        check_libreoffice(soffice, path, rows, work, problems)
    elif not os.environ.get("TAVIK2CSV_RUNNER"):
        check_signals(program, folder, work, problems, kill_leaves_nothing)
    return rows, problems


def check_libreoffice(soffice, path, rows, work, problems):
    """LibreOffice loads the workbook and saves it again; its cells read
    back the same."""
    saved = os.path.join(work, "saved")
    profile = os.path.join(work, "profile")
    environment = dict(os.environ, LANG="ja_JP.UTF-8", LC_ALL="ja_JP.UTF-8")
    run = subprocess.run([soffice, f"-env:UserInstallation=file://{profile}", "--headless",
                          "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", saved, path],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240,
                         env=environment, check=False)
    result = os.path.join(saved, os.path.basename(path))
    if not os.path.exists(result):
        problems.append(f"LibreOffice saved nothing: {run.stdout!r}")
        return
    compare_cells("LibreOffice", Workbook(result, ANY_CASE), rows, problems, loose=True)
    shutil.rmtree(saved)


def check_signals(program, folder, work, problems, kill_leaves_nothing, rounds=40):
    """Runs ended by SIGTERM or SIGKILL at random moments."""
    temporary = os.path.join(work, "temporary")
    output_folder = os.path.join(work, "signalled")
    for folder_path in (temporary, output_folder):
        shutil.rmtree(folder_path, ignore_errors=True)
        os.mkdir(folder_path)
    environment = dict(os.environ, TMPDIR=temporary)
    output = os.path.join(output_folder, "Tavik.xlsx")
    chance = random.Random(2026)
    for number in range(rounds):
        kind = signal.SIGTERM if number % 2 == 0 else signal.SIGKILL
        run = subprocess.Popen(command(program) + ["-i:" + folder, "-o:" + output, "-f:xlsx"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=environment)
        time.sleep(chance.uniform(0, 0.006))
        run.send_signal(kind)
        run.wait(timeout=60)
        left = os.listdir(temporary)
        if left and (kind == signal.SIGTERM or kill_leaves_nothing):
            problems.append(f"{kind.name}: left in the temporary folder: {left}")
            break
        beside = [name for name in os.listdir(output_folder) if name != "Tavik.xlsx"]
        if beside and kind == signal.SIGTERM:
            problems.append(f"SIGTERM: left beside the output: {beside}")
            break
        for name in beside:
            os.remove(os.path.join(output_folder, name))
        for name in left:
            os.remove(os.path.join(temporary, name))


# --- The hostile set --------------------------------------------------------------

def sjis(text):
    return text.encode("cp932")


# Means: 1 to 4, and key 9 has no name (a trip's key with no name at all
# gives "-----" too). Payments: the extreme keys and a name that escapes.
HOSTILE_MEANS = [(1, sjis("電車")), (2, b"=A1"), (3, b"_x0041_"), (4, b""), (9, sjis("～－∥"))]
HOSTILE_PAYMENTS = [(2147483647, sjis("現金")), (-2147483648, b"\x01\t\r"), (5, b"@SUM(A1:A2)")]
HOSTILE_CATEGORIES = [(1, sjis("出張")), (2, b"#N/A"), (3, sjis("表") * 49 + b"\x81")]

HOSTILE_TEXTS = [
    b"=A1", b'=HYPERLINK("http://example.com","x")', b"+81-3-1234-5678", b"-500",
    b"@SUM(A1:A2)", b"0120123456", b"007", b"123456789012345678", b"1e5", b"5.5%", b"NA",
    b"#N/A", b'"', b"a,b,c", b"line\nbreak", b"cr\rhere", b"tab\there", b"\x01start",
    b"_x0041_", b"_x005F_", b"  blanks both ends  ", sjis("～－∥￠①㈱纊髙"),
    b"\x81\x85\x40\xeb\x40\xff", sjis("纊") * 49 + b"\x81", sjis("１２３"), b"(100)", b"N/A",
    b"null", b"=TODAY()", b"_x005f_x0041_", b"\x1f\x0b\x0c", b"\n", b" ",
]
HOSTILE_DATES = [
    b"2026/04/06", b"1900/03/01", b"9999/12/31", b"2024/02/29", b"2023/02/29", b"2026/02/30",
    b"1900/02/28", b"1899/12/31", b"2026-04-06", sjis("不明"), b"", b"2026/4/6", b"2026/13/01",
    sjis("２０２６"), sjis("２０/4/6"), b"2026/04/06 ", b"0000/01/01", b"1900/02/29", b"2100/02/29",
]
EXTREMES = [0, 1, -1, 2147483647, -2147483648, 1000, 1234567, -1234567]


def hostile_trips():
    trips = []
    count = max(len(HOSTILE_TEXTS), len(HOSTILE_DATES))
    for i in range(count):
        text = HOSTILE_TEXTS[i % len(HOSTILE_TEXTS)]
        trips.append((
            [1, 2, 3, 7][i % 4],                      # category 7: no name
            [1, 2, 3, 4, 9, 5][i % 6],                # means 5: no name, 4: empty name
            HOSTILE_DATES[i % len(HOSTILE_DATES)],
            text, HOSTILE_TEXTS[(i + 7) % len(HOSTILE_TEXTS)],
            EXTREMES[i % len(EXTREMES)],
            [2147483647, -2147483648, 5, 0][i % 4],
            EXTREMES[(i + 3) % len(EXTREMES)],
            HOSTILE_TEXTS[(i + 13) % len(HOSTILE_TEXTS)],
            EXTREMES[(i + 5) % len(EXTREMES)], EXTREMES[(i + 6) % len(EXTREMES)]))
    return trips


def write_hostile_set(folder):
    def write(name, data):
        with open(os.path.join(folder, name), "wb") as file:
            file.write(data)

    write("TavikWay.PDB", databases.palm_database(
        "TavikWay", [databases.reference_record(k, n) for k, n in HOSTILE_MEANS]))
    write("TavikPay.PDB", databases.palm_database(
        "TavikPay", [databases.reference_record(k, n) for k, n in HOSTILE_PAYMENTS]))
    write("TavikCat.PDB", databases.palm_database(
        "TavikCat", [databases.reference_record(k, n) for k, n in HOSTILE_CATEGORIES]))
    write("TavikDB.PDB", databases.palm_database(
        "TavikDB", [databases.trip_record(*trip) for trip in hostile_trips()]))


def main():
    arguments = sys.argv[1:]
    soffice = None
    if arguments[:1] == ["--libreoffice"]:
        soffice, arguments = arguments[1], arguments[2:]
    kill_leaves_nothing = arguments[:1] == ["--kill-leaves-nothing"]
    if kill_leaves_nothing:
        arguments = arguments[1:]
    if not arguments:
        print(__doc__)
        return 2
    program = arguments[0]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        sets = {"hostile texts, dates and numbers": write_hostile_set,
                "texts that need care in a CSV": databases.write_nasty_set,
                "no records": databases.write_empty_set}
        folders = [(folder, folder) for folder in arguments[1:]]
        for number, (label, write) in enumerate(sets.items()):
            folder = os.path.join(work, f"set{number}")
            os.mkdir(folder)
            write(folder)
            folders.append((label, folder))
        for label, folder in folders:
            rows, problems = check_folder(program, folder, work, soffice, kill_leaves_nothing)
            for problem in problems:
                print(f"{label}: {problem}")
            print(f"{label}: {len(rows)} trips, {'FAILED' if problems else 'ok'}")
            failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

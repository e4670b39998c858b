#!/usr/bin/env python3
"""Converts the examples and opens the CSV file in LibreOffice Calc, as a
user would (code page 932, comma separated), then checks every cell of
every row against the example trips.

Then converts them again with -f:utf8 and opens that file as UTF-8, comma
separated, quoted fields recognised: each trip is one row, its remarks one
cell even where they hold a comma or a line break, and every other cell is
the same as in the classic file's sheet.

    spreadsheet_test.py TAVIK2CSV EXAMPLES_FOLDER
"""

import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

TABLE = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
OFFICE = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
TEXT = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
SHIFT_JIS = "60"  # LibreOffice's numbers for code page 932
UTF_8 = "76"  # and for UTF-8

HEADER = ["分類", "手段", "日付", "出発地", "到着地", "費用", "支払方法",
          "所要時間", "備考", "往復", "清算済"]

# The example trips (tools/make_examples.cc), names resolved: category,
# means, date, departure, arrival, cost, payment, time, remarks, round
# trip, settled. Means 9 and category 9 have no name.
TRIPS = [
    ("出張", "新幹線", "2026-04-06", "東京", "新大阪", 14720, "会社請求", 150, "大阪支社 定例会議", 1, 1),
    ("営業", "電車", "2026-04-08", "品川", "横浜", 300, "交通系IC", 25, "A社, B社訪問", 1, 1),
    ("営業", "タクシー", "2026-04-08", "横浜", "新横浜", 1850, "現金", 15, "領収書あり", 0, 1),
    ("出張", "飛行機", "2026-04-15", "羽田空港", "福岡空港", 32000, "クレジットカード", 105, "往路のみ\n復路は翌日", 0, 0),
    ("出張", "バス", "2026-04-15", "福岡空港", "博多", 270, "現金", 20, "", 0, 0),
    ("出張", "飛行機", "2026-04-16", "福岡空港", "羽田空港", 31500, "クレジットカード", 100, "復路", 0, 0),
    ("研修", "電車", "2026-05-11", "新宿", "八王子", 490, "交通系IC", 45, "新人研修", 1, 1),
    ("通勤", "電車", "2026-05-12", "大宮", "東京", 580, "交通系IC", 35, "定期券区間外", 0, 0),
    ("営業", "レンタカー", "2026-05-20", "名古屋", "豊田", 8800, "クレジットカード", 50, "ガソリン代込み", 1, 0),
    ("出張", "新幹線", "2026-06-02", "東京", "仙台", 11410, "会社請求", 95, "東北支店", 1, 1),
    ("-----", "-----", "2026-06-03", "仙台", "松島海岸", 420, "現金", 40, "視察", 0, 0),
    ("営業", "電車", "2026-06-10", "京都", "大阪", 580, "交通系IC", 30, "取引先訪問", 1, 0),
]


def expected_rows():
    """The sheet's rows: nothing is quoted, so a comma in the remarks makes
    another cell and a line break another row."""
    rows = [list(HEADER)]
    for trip in TRIPS:
        cells = list(trip[:8])
        remarks = trip[8].split("\n")
        cells += [part.strip() for part in remarks[0].split(",")]
        for line in remarks[1:]:
            rows.append(cells)
            cells = [part.strip() for part in line.split(",")]
        rows.append(cells + list(trip[9:]))
    return rows


def sheet_rows(path):
    rows = []
    for row in ElementTree.parse(path).iter(TABLE + "table-row"):
        cells = []
        for cell in row.findall(TABLE + "table-cell"):
            repeated = int(cell.get(TABLE + "number-columns-repeated", "1"))
            kind = cell.get(OFFICE + "value-type")
            if kind is None:
                value = ""  # an empty cell
            elif kind == "float":
                value = int(float(cell.get(OFFICE + "value")))
            elif kind == "date":
                value = cell.get(OFFICE + "date-value")[:10]
            else:
                # A line break inside a cell separates its paragraphs.
                value = "\n".join("".join(p.itertext()) for p in cell.findall(TEXT + "p"))
                value = value.strip()  # the blank after each ", " separator
            cells += [value] * repeated
        while cells and cells[-1] == "":
            cells.pop()  # the empty cells after the last one
        if cells:
            rows.append(cells)
    return rows


def utf8_expected_rows(classic_rows):
    """The UTF-8 sheet's rows, built from the classic sheet's: the header,
    then per trip the cells before the remarks from its first row there,
    the remarks whole, and the cells after them from its last row there.
    Empty when the classic sheet does not have the rows to build from."""
    rows = [classic_rows[0]] if classic_rows else []
    line = 1
    for trip in TRIPS:
        span = classic_rows[line:line + trip[8].count("\n") + 1]
        line += len(span)
        if not span or len(span[0]) < 8 or len(span[-1]) < 2:
            return []
        rows.append(span[0][:8] + [trip[8]] + span[-1][-2:])
    return rows


def import_sheet(program, examples, work, name, format_argument, charset):
    """Converts the examples to NAME.csv and returns the sheet's rows as
    LibreOffice Calc reads them: comma separated, double quotes around
    fields, the given character set, dates in Japanese order."""
    csv = os.path.join(work, name + ".csv")
    subprocess.run([program, "-i:" + examples, "-o:" + csv, format_argument], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(
        ["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"),
         "--headless", "--norestore",
         "--infilter=CSV:44,34," + charset + ",1,,1041",
         "--convert-to", "fods", "--outdir", work, csv],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    return sheet_rows(os.path.join(work, name + ".fods"))


def compare(label, actual, expected):
    """Prints each row that differs; returns how many did."""
    passed = failures = 0
    for number in range(max(len(actual), len(expected))):
        want = expected[number] if number < len(expected) else None
        got = actual[number] if number < len(actual) else None
        if want != got:
            print(f"{label} row {number + 1}: expected {want}, got {got}")
            failures += 1
        else:
            passed += 1
    print(f"{label}: {passed} rows passed, {failures} failed")
    return failures


def main():
    program, examples = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        classic = import_sheet(program, examples, work, "trips", "-f:sjis", SHIFT_JIS)
        utf8 = import_sheet(program, examples, work, "trips-utf8", "-f:utf8", UTF_8)
    failures = compare("classic", classic, expected_rows())
    # The sheet's size is checked on its own, so that a missing or extra
    # row is named as such before the row-by-row comparison.
    if len(utf8) != len(TRIPS) + 1:
        print(f"UTF-8: {len(utf8)} rows, expected the header and {len(TRIPS)} trips")
        failures += 1
    expected_utf8 = utf8_expected_rows(classic)
    if not expected_utf8:
        print("UTF-8: the classic sheet lacks the rows to compare with")
        failures += 1
    failures += compare("UTF-8", utf8, expected_utf8)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

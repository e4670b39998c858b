#!/usr/bin/env python3
"""Converts the examples and opens the CSV file in LibreOffice Calc, as a
user would (code page 932, comma separated), then checks every cell of
every row against the example trips.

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
SHIFT_JIS = "60"  # LibreOffice's number for code page 932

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
                continue  # the empty cells after the last one
            if kind == "float":
                value = int(float(cell.get(OFFICE + "value")))
            elif kind == "date":
                value = cell.get(OFFICE + "date-value")[:10]
            else:
                value = "".join("".join(p.itertext()) for p in cell.findall(TEXT + "p"))
                value = value.strip()  # the blank after each ", " separator
            cells += [value] * repeated
        if cells:
            rows.append(cells)
    return rows


def main():
    program, examples = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        csv = os.path.join(work, "trips.csv")
        subprocess.run([program, "-i:" + examples, "-o:" + csv], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(
            ["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"),
             "--headless", "--norestore",
             "--infilter=CSV:44,34," + SHIFT_JIS + ",1,,1041",
             "--convert-to", "fods", "--outdir", work, csv],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        actual = sheet_rows(os.path.join(work, "trips.fods"))
    expected = expected_rows()
    failures = 0
    for number in range(max(len(actual), len(expected))):
        want = expected[number] if number < len(expected) else None
        got = actual[number] if number < len(actual) else None
        if want != got:
            print(f"row {number + 1}: expected {want}, got {got}")
            failures += 1
    print(f"{len(expected) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

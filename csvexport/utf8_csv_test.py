#!/usr/bin/env python3
"""Converts sets of four databases with -f:utf8 and -f:sjis and checks both
files against rows that Python works out straight from the databases:

- the UTF-8 file, read back with Python's csv module, holds exactly those
  rows, each text decoded with bytes.decode("cp932", "replace");
- it starts with one byte-order mark, every line end outside quoted fields
  is CR LF, and a field is quoted exactly when it holds a comma, a double
  quote, a CR or an LF;
- the classic file is, byte for byte, the same rows' stored bytes with its
  separators and every line feed written as CR LF.

    utf8_csv_test.py TAVIK2CSV FOLDER...

Each FOLDER holds the four databases (the examples, say). Two more sets are
written here: one full of texts that a CSV writer or a code page 932 decoder
gets wrong, and one with no records at all.
"""

import csv
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import make_messages  # noqa: E402  the message table's reader

HEADER = ["分類", "手段", "日付", "出発地", "到着地", "費用", "支払方法",
          "所要時間", "備考", "往復", "清算済"]
# The success message as the program prints it: the table's text in code
# page 932.
SUCCESS = dict(make_messages.read_table(make_messages.TABLE))["Success"].encode("cp932")
NO_NAME = b"-----"
DATABASES = ("TavikWay.PDB", "TavikPay.PDB", "TavikCat.PDB", "TavikDB.PDB")


# --- Reading the databases --------------------------------------------------

class Record:
    """One record's fields, read one after the other from its offset."""

    def __init__(self, data, offset, where):
        self.data, self.position, self.where = data, offset, where

    def number(self):
        end = self.position + 4
        if end > len(self.data):
            raise ValueError(f"{self.where}: a number runs past the end of the file")
        value = int.from_bytes(self.data[self.position:end], "big", signed=True)
        self.position = end
        return value

    def text(self):
        zero = self.data.find(b"\0", self.position)
        if zero < 0:
            raise ValueError(f"{self.where}: a text has no zero byte")
        value = self.data[self.position:zero]
        self.position = zero + 1
        return value


def records(path):
    """The records of a Palm database, in record-list order."""
    with open(path, "rb") as file:
        data = file.read()
    count = int.from_bytes(data[76:78], "big")
    result = []
    for number in range(count):
        entry = 78 + 8 * number
        offset = int.from_bytes(data[entry:entry + 4], "big")
        result.append(Record(data, offset, f"{path} record {number}"))
    return result


def reference_list(path):
    """(key, name) per record, in record-list order."""
    entries = []
    for record in records(path):
        record.number()  # not used
        key = record.number()
        entries.append((key, record.text()))
    return entries


def name_of(entries, key):
    """The first name for `key`; an entry keyed 0 ends the list."""
    for entry_key, name in entries:
        if entry_key == 0:
            break
        if entry_key == key:
            return name
    return NO_NAME


def number_field(value):
    return str(value).encode("ascii")


def stored_rows(folder):
    """Each trip as the stored bytes of its eleven columns, and which of
    them are texts (everything but the four numbers)."""
    means = reference_list(os.path.join(folder, "TavikWay.PDB"))
    payments = reference_list(os.path.join(folder, "TavikPay.PDB"))
    categories = reference_list(os.path.join(folder, "TavikCat.PDB"))
    rows = []
    for record in records(os.path.join(folder, "TavikDB.PDB")):
        record.number()  # skipped
        means_key = record.number()
        payment_key = record.number()
        date, departure, arrival = record.text(), record.text(), record.text()
        cost, duration = record.number(), record.number()
        remarks = record.text()
        round_trip, settled, category_key = record.number(), record.number(), record.number()
        rows.append([
            name_of(categories, category_key), name_of(means, means_key), date, departure,
            arrival, number_field(cost), name_of(payments, payment_key),
            number_field(duration), remarks, number_field(round_trip), number_field(settled),
        ])
    return rows


# --- What the two files must hold ---------------------------------------------

def decoded_rows(rows):
    return [[field.decode("cp932", "replace") for field in row] for row in rows]


def quoted(field):
    if any(special in field for special in ',"\r\n'):
        return '"' + field.replace('"', '""') + '"'
    return field


def utf8_file(rows):
    lines = [",".join(HEADER)] + [",".join(quoted(field) for field in row)
                                  for row in decoded_rows(rows)]
    return b"\xef\xbb\xbf" + "".join(line + "\r\n" for line in lines).encode("utf-8")


def classic_file(rows):
    """Column 1 without separator, column 2 after ",", the rest after ", ";
    numbers hold no line feed, so replacing in the whole row is the same as
    replacing in each text."""
    lines = [",".join(HEADER).encode("cp932")]
    for row in rows:
        lines.append((row[0] + b"," + row[1] + b"".join(b", " + field for field in row[2:]))
                     .replace(b"\n", b"\r\n"))
    return b"".join(line + b"\r\n" for line in lines)


# --- Checks -----------------------------------------------------------------

def bare_line_breaks(data):
    """Offsets of CRs and LFs outside quoted fields that are not part of a
    CR LF pair."""
    found = []
    inside = False
    for offset, byte in enumerate(data):
        if byte == 0x22:
            inside = not inside  # a doubled quote toggles twice
        elif inside:
            continue
        elif byte == 0x0D and data[offset + 1:offset + 2] != b"\n":
            found.append(offset)
        elif byte == 0x0A and data[offset - 1:offset] != b"\r":
            found.append(offset)
    return found


def report_some(found, problems, most=5):
    problems += found[:most]
    if len(found) > most:
        problems.append(f"... and {len(found) - most} more like that")


def first_difference(got, want):
    for offset in range(min(len(got), len(want))):
        if got[offset] != want[offset]:
            return offset
    return min(len(got), len(want))


def compare_bytes(label, got, want, problems):
    if got != want:
        offset = first_difference(got, want)
        problems.append(f"{label}: differs at byte {offset}: got {got[offset:offset + 24]!r}, "
                        f"expected {want[offset:offset + 24]!r}")


def check_utf8(path, rows, problems):
    with open(path, "rb") as file:
        data = file.read()
    if not data.startswith(b"\xef\xbb\xbf"):
        problems.append(f"UTF-8 file: no byte-order mark, starts {data[:8]!r}")
    try:
        with open(path, encoding="utf-8-sig", newline="") as file:
            read_back = list(csv.reader(file))
    except UnicodeDecodeError as error:
        problems.append(f"UTF-8 file: not UTF-8 at byte {error.start}")
        read_back = []
    want = [HEADER] + decoded_rows(rows)
    wrong_rows = []
    for number in range(max(len(read_back), len(want))):
        got_row = read_back[number] if number < len(read_back) else None
        want_row = want[number] if number < len(want) else None
        if got_row != want_row:
            wrong_rows.append(f"UTF-8 file, row {number + 1}: got {got_row}, expected {want_row}")
    report_some(wrong_rows, problems)
    report_some([f"UTF-8 file: line break at byte {offset} is not CR LF"
                 for offset in bare_line_breaks(data)], problems)
    if not data.endswith(b"\r\n"):
        problems.append("UTF-8 file: the last line does not end with CR LF")
    compare_bytes("UTF-8 file", data, utf8_file(rows), problems)


def check_classic(path, rows, problems):
    with open(path, "rb") as file:
        data = file.read()
    compare_bytes("classic file", data, classic_file(rows), problems)


def convert(program, folder, output, format_argument, problems):
    run = subprocess.run([program, "-i:" + folder, "-o:" + output, format_argument],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                         check=False)
    if run.returncode != 0 or run.stdout != SUCCESS:
        problems.append(f"{format_argument}: status {run.returncode}, printed {run.stdout!r}")
        return False
    return True


def check_folder(program, folder, work):
    problems = []
    rows = stored_rows(folder)
    utf8_path = os.path.join(work, "utf8.csv")
    classic_path = os.path.join(work, "classic.csv")
    if convert(program, folder, utf8_path, "-f:utf8", problems):
        check_utf8(utf8_path, rows, problems)
    if convert(program, folder, classic_path, "-f:sjis", problems):
        check_classic(classic_path, rows, problems)
    return rows, problems


# --- The sets written here ----------------------------------------------------

def palm_database(name, record_bytes, layout_order=None, extra_entries=()):
    """Header (name, zeros, record count), one entry per record, the two gap
    bytes, the records. `layout_order` puts the records' bytes in the file
    in another order than the list; `extra_entries` adds list entries that
    point at records already placed (by index)."""
    layout_order = layout_order or range(len(record_bytes))
    count = len(record_bytes) + len(extra_entries)
    start = 78 + 8 * count + 2
    offsets = [0] * len(record_bytes)
    body = b""
    for index in layout_order:
        offsets[index] = start + len(body)
        body += record_bytes[index]
    entries = [offsets[index] for index in range(len(record_bytes))]
    entries += [offsets[index] for index in extra_entries]
    header = name.encode("ascii")[:31].ljust(32, b"\0") + bytes(44) + count.to_bytes(2, "big")
    # Attributes alternate between none and deleted: both are converted.
    listing = b"".join(offset.to_bytes(4, "big") + bytes([0x80 * (number % 2)]) +
                       number.to_bytes(3, "big") for number, offset in enumerate(entries))
    return header + listing + b"\0\0" + body


def number_bytes(value):
    return value.to_bytes(4, "big", signed=True)


def reference_record(key, name):
    return number_bytes(7) + number_bytes(key) + name + b"\0"


def trip_record(category, means, date, departure, arrival, cost, payment, duration, remarks,
                round_trip, settled):
    return (number_bytes(-1) + number_bytes(means) + number_bytes(payment) + date + b"\0" +
            departure + b"\0" + arrival + b"\0" + number_bytes(cost) + number_bytes(duration) +
            remarks + b"\0" + number_bytes(round_trip) + number_bytes(settled) +
            number_bytes(category))


def sjis(text):
    return text.encode("cp932")


# Means: a duplicate key (the first counts), an empty name, a negative key,
# and key 0, which hides key 8 after it.
NASTY_MEANS = [
    (1, sjis("電車")), (2, b"a,b"), (3, b'"q"'), (4, sjis("夜行\nバス")), (5, b""),
    (3, sjis("二番目")), (-7, sjis("ｿﾌﾄ")), (0, sjis("終わり")), (8, sjis("隠れた")),
]
# Payments: the extreme keys, a CR LF and a lone CR, 99 bytes of kanji and a
# lone lead byte.
NASTY_PAYMENTS = [
    (2147483647, sjis("最大")), (-2147483648, sjis("最小")), (1, sjis("現金\r\n①")),
    (2, b"card\rIC"), (6, sjis("表") * 49 + b"\x81"),
]
# Categories: a name that is all quotes, one ending in a backslash-like
# trail byte, one with a comma after a lead byte.
NASTY_CATEGORIES = [
    (1, b'""'), (2, sjis("能ソ表")), (3, b"\x81,x"), (4, sjis("㈱出張")),
]


def nasty_trips():
    full_remarks = sjis("纊") * 49 + b"\x81"  # 99 bytes, cut in a character
    return [
        # category, means, date, departure, arrival, cost, payment, duration,
        # remarks, round trip, settled
        (1, 1, b"2026/07/01", b"a,b,c", b'say "hi"', 100, 1, 5, b"line\nbreak", 1, 0),
        (2, 2, b"", b"", b"", 0, 2, 0, b"", 0, 0),
        (3, 3, b'"",\r\n', b'""""', b'"', -1, 6, -2147483648, b"lone\rcr", 2147483647, -5),
        (4, 4, b"\r\n\r\n", b"\n", b"\r", 1, 2147483647, 2, b"end\r\n", 1, 1),
        (1, 5, b"x\x81", b"\x81 \x81\x7f", b"\x81\"q\"", 2, -2147483648, 3, b"\x81\n", 0, 1),
        (2, -7, sjis("ｱｲｳｴｵﾞﾟ"), sjis("表ソ能"), sjis("①㈱"), 3, 1, 4, full_remarks, 0, 0),
        (3, 0, b"\xf0\x40\xf9\xfc", b"\xfa\x5c\xed\x40", b"\x80\xa0\xfd\xfe\xff", 4, 0, 5,
         b"\x85\x40\xeb\x40\xef\xfc", 1, 1),
        (0, 8, b"2026/07/02", sjis("東京"), sjis("大阪"), 5, 99, 6, b",", 0, 0),
        (99, 99, b"a", b"\\", b"'", 6, 3, 7, b'a""b', 1, 0),
        (-2147483648, 2147483647, b" , ", b" lead", b"trail ", 7, 1, 8, b"\t", 0, 1),
    ]


def write_nasty_set(folder):
    def write(name, data):
        with open(os.path.join(folder, name), "wb") as file:
            file.write(data)

    write("TavikWay.PDB", palm_database(
        "TavikWay", [reference_record(key, name) for key, name in NASTY_MEANS]))
    write("TavikPay.PDB", palm_database(
        "TavikPay", [reference_record(key, name) for key, name in NASTY_PAYMENTS]))
    write("TavikCat.PDB", palm_database(
        "TavikCat", [reference_record(key, name) for key, name in NASTY_CATEGORIES]))
    trips = [trip_record(*trip) for trip in nasty_trips()]
    # Records lie in the file back to front, and the last entry points at
    # the first record again: rows follow the list, not the file.
    write("TavikDB.PDB", palm_database("TavikDB", trips, layout_order=reversed(range(len(trips))),
                                       extra_entries=[0]))


def write_empty_set(folder):
    for name in DATABASES:
        with open(os.path.join(folder, name), "wb") as file:
            file.write(palm_database(name[:-4], []))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    program = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        nasty = os.path.join(work, "nasty")
        empty = os.path.join(work, "empty")
        os.mkdir(nasty)
        os.mkdir(empty)
        write_nasty_set(nasty)
        write_empty_set(empty)
        for label, folder in [(f, f) for f in sys.argv[2:]] + [("texts that need care", nasty),
                                                              ("no records", empty)]:
            rows, problems = check_folder(program, folder, work)
            for problem in problems:
                print(f"{label}: {problem}")
            print(f"{label}: {len(rows)} trips, {'FAILED' if problems else 'ok'}")
            failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

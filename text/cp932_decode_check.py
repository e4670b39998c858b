#!/usr/bin/env python3
"""Compares decodeCp932 (through the program text/cp932_decode.cc) with Python's own
bytes.decode("cp932", "replace"), byte for byte, on:

  every byte alone,
  every pair of bytes,
  every pair of bytes followed by each of a few chosen bytes,
  random texts of up to 300 bytes (a fixed seed),
  ASCII runs with one other character at every offset,
  every byte at the very end of the input, and the empty input.

    cp932_decode_check.py CP932_DECODE

The sequences of a group are decoded in one run, each followed by a line
feed. The line feed is checked to end every sequence for Python (a lead
byte before it becomes U+FFFD on its own), so Python's output splits into
one part per sequence and the first difference names the sequence; the run
then goes on after it. Up to ten differences are listed per group. The
texts that must end the input get one run each.
"""

import bisect
import random
import subprocess
import sys

CODEC = "cp932"
SEPARATOR = b"\n"
MAX_REPORTS = 10
TIMEOUT_SECONDS = 60


def python_utf8(data):
    return data.decode(CODEC, "replace").encode("utf-8")


def run_decoder(decoder, data):
    try:
        run = subprocess.run([decoder], input=data, stdout=subprocess.PIPE, check=False,
                             timeout=TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        sys.exit("%s did not finish on %d bytes starting %s"
                 % (decoder, len(data), show(data[:32])))
    if run.returncode != 0:
        sys.exit("%s failed (status %d) on %d bytes starting %s"
                 % (decoder, run.returncode, len(data), show(data[:32])))
    return run.stdout


def show(data):
    return data.hex(" ").upper() or "(nothing)"


def check_group(decoder, name, sequences):
    """Returns the number of sequences the decoder gets wrong (at most
    MAX_REPORTS are looked for), printing each."""
    parts = [python_utf8(sequence + SEPARATOR) for sequence in sequences]
    expected = b"".join(parts)
    stream = SEPARATOR.join(sequences) + SEPARATOR
    if python_utf8(stream) != expected:
        sys.exit("%s: a line feed does not end every sequence for Python's codec" % name)
    # ends[k]: where sequence k's output ends within its group's output.
    ends = []
    total = 0
    for part in parts:
        total += len(part)
        ends.append(total)

    failures = 0
    first = 0  # the first sequence still to compare
    while first < len(sequences) and failures < MAX_REPORTS:
        offset = ends[first - 1] if first > 0 else 0
        want = expected[offset:]
        got = run_decoder(decoder, SEPARATOR.join(sequences[first:]) + SEPARATOR)
        if got == want:
            break
        differs = next((i for i in range(min(len(got), len(want))) if got[i] != want[i]),
                       min(len(got), len(want)))
        bad = min(bisect.bisect_right(ends, offset + differs), len(sequences) - 1)
        sequence = sequences[bad]
        print("%s: wrong output for %s (then a line feed), after %s"
              % (name, show(sequence), show(sequences[bad - 1]) if bad > 0 else "nothing"))
        print("    alone it decodes as %s, Python decodes it as %s"
              % (show(run_decoder(decoder, sequence + SEPARATOR)), show(parts[bad])))
        failures += 1
        first = bad + 1
    print("%s: %d sequences, %d wrong%s" % (name, len(sequences), failures,
                                            " (or more)" if failures == MAX_REPORTS else ""))
    return failures


def check_alone(decoder, name, texts):
    """Like check_group, one run per text, so that each text ends the input."""
    failures = 0
    for text in texts:
        got = run_decoder(decoder, text)
        want = python_utf8(text)
        if got != want:
            print("%s: %s decodes as %s, Python decodes it as %s"
                  % (name, show(text), show(got), show(want)))
            failures += 1
            if failures == MAX_REPORTS:
                break
    print("%s: %d texts, %d wrong%s" % (name, len(texts), failures,
                                        " (or more)" if failures == MAX_REPORTS else ""))
    return failures


def random_texts():
    generator = random.Random(932)
    # Weighted towards the bytes where decoding can go wrong: lead bytes,
    # bytes just outside the trail ranges, and bytes that are characters
    # alone in the middle of the lead range.
    interesting = ([0x00, 0x0A, 0x3F, 0x40, 0x5C, 0x7E, 0x7F, 0x80, 0x81, 0x85, 0x86, 0x9F,
                    0xA0, 0xA1, 0xDF, 0xE0, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF9,
                    0xFA, 0xFC, 0xFD, 0xFE, 0xFF])
    texts = []
    for _ in range(20000):
        length = generator.choice([1, 2, 3, 4, 5, 8, 16, 40, 300])
        text = bytearray()
        for _ in range(length):
            roll = generator.random()
            if roll < 0.3:
                text.append(generator.choice(interesting))
            elif roll < 0.5:
                text.append(generator.randrange(0x20, 0x7F))
            else:
                text.append(generator.randrange(256))
        texts.append(bytes(text))
    return texts


def ascii_runs():
    """Runs of ASCII with one other character at every offset, for any
    shortcut taken over ASCII."""
    texts = []
    for other in (b"\x82\xA0", b"\x81", b"\x80", b"\xB1", b"\xFF", b"\x81\x20", b"\xF0\x40"):
        for length in (1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64):
            for at in range(length + 1):
                texts.append(b"a" * at + other + b"z" * (length - at))
    return texts


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: cp932_decode_check.py CP932_DECODE")
    decoder = sys.argv[1]
    everything = range(256)
    third_bytes = [0x00, 0x0A, 0x40, 0x5C, 0x7E, 0x7F, 0x80, 0x9F, 0xA0, 0xE0, 0xFC, 0xFD, 0xFF]
    groups = [
        ("single bytes", [bytes([a]) for a in everything]),
        ("pairs", [bytes([a, b]) for a in everything for b in everything]),
        ("pairs and a third byte",
         [bytes([a, b, c]) for c in third_bytes for a in everything for b in everything]),
        ("random texts", random_texts()),
        ("ASCII runs", ascii_runs()),
    ]
    failures = sum(check_group(decoder, name, sequences) for name, sequences in groups)
    # In the groups a line feed ends every sequence: a byte at the very end
    # of the input, where a lead byte has no trail byte, needs runs of its
    # own. The empty text too.
    endings = [b""] + [prefix + bytes([a]) for prefix in (b"", b"a", b"\x85", b"\x82\xA0")
                       for a in everything]
    failures += check_alone(decoder, "bytes at the end", endings)
    failures += check_alone(decoder, "random texts at the end", random_texts()[:100])
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the input files of the benchmark programs into one folder.

Every language reads the very same files, so their results can be compared. The data is
drawn from seeded generators; it stays within what every language reads exactly: ASCII
text, and integers that are positive and below 2^31 (Zel's integer! is 32-bit).
The kinds, all of them when none is named:

  parse    parse-input.txt: records "id=..;name=..;tags=..,..;score=..", one a line (~6 MB)
  load     load-input.zel, .py, .lua: one nested structure of blocks, strings and integers
           in the source syntax of each language (~1.3 MB each)
  deflate  deflate-input.bin: 50,000,000 bytes of text-like data for compression
  json     json-input.json: records of objects, arrays, strings (with escapes and non-ASCII
           letters), integers, two-decimal floats, true, false and null (~4 MB)
"""
import json
import random
import sys
from pathlib import Path

PARSE_RECORDS = 120_000
LOAD_RECORDS = 15_000
DEFLATE_BYTES = 50_000_000
JSON_RECORDS = 20_000
LETTERS = "abcdefghijklmnopqrstuvwxyz"


def word(rng, low, high):
    return "".join(rng.choice(LETTERS) for _ in range(rng.randint(low, high)))


def parse_input(rng):
    lines = []
    for n in range(PARSE_RECORDS):
        tags = ",".join(word(rng, 2, 6) for _ in range(rng.randint(1, 4)))
        lines.append(f"id={n * 7 + rng.randint(0, 6)};name={word(rng, 3, 10)};"
                     f"tags={tags};score={rng.randint(0, 99)}\n")
    return "".join(lines)


def load_records(rng):
    """Each record: [id "name" [n n n] ["tag" ...] [[n n] [n n]]]."""
    records = []
    for n in range(LOAD_RECORDS):
        records.append([
            n,
            word(rng, 3, 12),
            [rng.randint(0, 999_999) for _ in range(3)],
            [word(rng, 2, 8) for _ in range(rng.randint(1, 3))],
            [[rng.randint(0, 9_999), rng.randint(0, 9_999)] for _ in range(2)],
        ])
    return records


def write_source(value, open_, close, sep):
    """The nested list as source text: integers, double-quoted ASCII strings, lists."""
    if isinstance(value, list):
        return open_ + sep.join(write_source(v, open_, close, sep) for v in value) + close
    if isinstance(value, str):
        return '"' + value + '"'
    return str(value)


def load_inputs(rng):
    records = load_records(rng)

    def text(open_, close, sep):
        body = (sep.rstrip() + "\n").join(write_source(r, open_, close, sep) for r in records)
        return open_ + "\n" + body + "\n" + close + "\n"

    return {
        "load-input.zel": text("[", "]", " "),
        "load-input.py": text("[", "]", ", "),
        "load-input.lua": "return " + text("{", "}", ", "),
    }


def deflate_input(rng):
    vocabulary = [word(rng, 2, 9) for _ in range(2_000)]
    lines = [f"{n:07d} " + " ".join(rng.choices(vocabulary, k=rng.randint(3, 12))) + "\n"
             for n in range(100_000)]
    chunks, size = [], 0
    while size < DEFLATE_BYTES:
        chunk = "".join(rng.choices(lines, k=50_000)).encode("ascii")
        chunks.append(chunk)
        size += len(chunk)
    return b"".join(chunks)[:DEFLATE_BYTES]


def json_input(rng):
    """Written compact, as both to-json and json.dumps with these settings write it."""
    def text():
        return word(rng, 0, 10) + rng.choice(["", "\"", "\\", "\n", "\t", "é", "\u4e2d", "/"])
    records = [{
        "id": n,
        "name": text(),
        "score": rng.randint(0, 99_999) / 4,
        "tags": [text() for _ in range(rng.randint(0, 4))],
        "active": rng.random() < 0.5,
        "parent": None if rng.random() < 0.3 else rng.randint(0, n + 1),
        "points": [{"x": rng.randint(-9999, 9999), "y": rng.randint(-9999, 9999)}
                   for _ in range(rng.randint(0, 3))],
        "note": " ".join(word(rng, 2, 9) for _ in range(rng.randint(0, 12))),
    } for n in range(JSON_RECORDS)]
    return json.dumps(records, separators=(",", ":"), ensure_ascii=False)


def write_parse(out, rng):
    (out / "parse-input.txt").write_text(parse_input(rng), encoding="ascii")


def write_load(out, rng):
    for name, text in load_inputs(rng).items():
        (out / name).write_text(text, encoding="ascii")


def write_deflate(out, rng):
    (out / "deflate-input.bin").write_bytes(deflate_input(rng))


def write_json(out, rng):
    (out / "json-input.json").write_text(json_input(rng), encoding="utf-8")


WRITERS = {"parse": write_parse, "load": write_load, "deflate": write_deflate, "json": write_json}


def main(folder, kinds):
    out = Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    for kind in kinds or WRITERS:
        WRITERS[kind](out, random.Random(f"zel-bench-{kind}"))


if __name__ == "__main__":
    if len(sys.argv) < 2 or any(kind not in WRITERS for kind in sys.argv[2:]):
        sys.exit(f"usage: make_inputs.py FOLDER [{' | '.join(WRITERS)}]...  (default: all)")
    main(sys.argv[1], sys.argv[2:])

#!/usr/bin/env python3
"""Generates services/lexer_tables_data.cpp: the lexer's byte-class, transition and datatype
tables, built from the automaton's rules written below in their readable form (one row per
scanning state: "classes -> target; ...; otherwise -> target", where Tn is the terminal state
ending a token of class n).

Run from the repository root: tools/gen_lexer_tables.py > services/lexer_tables_data.cpp
"""
import re
import sys

CLASS_COUNT = 40
STATE_COUNT = 65
TERMINAL_BASE = 66

# Byte classes: (class, bytes, flag bits) -- bytes as a list of ints.
def chars(text):
    return [ord(c) for c in text]

def span(lo, hi):
    return list(range(lo, hi + 1))

BYTE_CLASSES = [
    (0, [0x09, 0x0D, 0x20], []),
    (1, [0x0A], []),
    (2, chars("123456789"), []),
    (3, chars("0"), []),
    (4, chars("["), []),
    (5, chars("]"), []),
    (6, chars("("), []),
    (7, chars(")"), []),
    (8, chars("{"), []),
    (9, chars("}"), []),
    (10, [0x22], []),
    (11, chars("#"), [23]),
    (12, [0x27], [25]),
    (13, chars(":"), [26]),
    (14, chars("xX"), []),
    (15, chars("T"), []),
    (16, chars("h"), []),
    (17, chars("e"), [24]),
    (18, chars("E"), [24]),
    (19, chars("abcdf"), []),
    (20, chars("ABCDF"), []),
    (21, chars("/"), []),
    (22, [0x5C], []),
    (23, chars("<"), [20]),
    (24, chars(">"), [19]),
    (25, chars("="), []),
    (26, chars("%"), [18]),
    (27, chars(","), [27]),
    (28, chars(";"), []),
    (29, [0x40], []),
    (30, chars("."), [28]),
    (31, chars("$"), []),
    (32, chars("+"), [21]),
    (33, chars("-"), [21]),
    (34, chars("^"), [29]),
    (35, span(0x01, 0x08) + [0x0B, 0x0C] + span(0x0E, 0x1F), []),
    (36, span(0x7F, 0xBF), []),
    (37, chars("!&*?_`~|") + span(ord("G"), ord("S")) + chars("UVWYZ")
         + chars("g") + span(ord("i"), ord("w")) + chars("yz"), []),
    (37, span(0xC2, 0xEF), [30]),
    (37, span(0xF0, 0xF7), [31]),
    (38, [0xC0, 0xC1] + span(0xF8, 0xFF), []),
    (39, [0x00], [22]),
]

# Scanning states: (state, datatype or "-", transitions).
STATES = [
    (0, "-", "0-1 35 -> 0; 2-3 -> 23; 4 -> T2 [; 5 -> T3 ]; 6 -> T4 (; 7 -> T5 ); 8 -> T6 {; 9 22 36 38 -> T1 error; 10 -> 2; 11 -> 16; 12-13 -> 51; 18 20 -> 40; 21 -> 13; 23 -> 43; 25 -> 58; 26 -> 6; 27 -> T12 comma; 28 -> 1; 29 -> 57; 30 -> 49; 31 -> 36; 32-33 -> 47; 39 -> T0 end; otherwise -> 52"),
    (1, "-", "1 39 -> T11 comment; 38 -> T1 error; otherwise -> 1"),
    (2, "string!", "1 38-39 -> T1 error; 10 -> T13 string; 34 -> 3; otherwise -> 2"),
    (3, "string!", "38-39 -> T1 error; otherwise -> 2"),
    (4, "string!", "8 -> T6 {; 9 -> T7 }; 34 -> 5; 38-39 -> T1 error; otherwise -> 4"),
    (5, "string!", "38-39 -> T1 error; otherwise -> 4"),
    (6, "file!", "0-1 4-7 9 28-29 35 39 -> T14 word; 8 -> 10; 10 -> 8; 13 -> 54; 26 -> 9; 38 -> T1 error; otherwise -> 7"),
    (7, "file!", "0-1 4-9 13 28-29 39 -> T19 file; 10 38 -> T1 error; otherwise -> 7"),
    (8, "file!", "1 38-39 -> T1 error; 10 -> T19 file; otherwise -> 8"),
    (9, "file!", "0-1 4-7 9-10 22 28 35 39 -> T14 word; 8 -> 10; 26 -> 9; 38 -> T1 error; otherwise -> 7"),
    (10, "string!", "9 -> 11; 38-39 -> T1 error; otherwise -> 10"),
    (11, "string!", "9 -> 11; 26 -> 12; 38-39 -> T1 error; otherwise -> 10"),
    (12, "string!", "0-1 4-8 10 23 28 35 39 -> T34 raw string; 26 -> 12; otherwise -> T1 error"),
    (13, "word!", "0-1 4-11 28-29 35 39 -> T14 word; 13 -> 53; 21 -> 15; 27 38 -> T1 error; otherwise -> 14"),
    (14, "refinement!", "0-1 4-10 21 28-29 35 39 -> T17 refinement; 13 27 38 -> T1 error; otherwise -> 14"),
    (15, "word!", "0-1 4-11 28-29 35 39 -> T14 word; 21 -> 15; 26-27 31 38 -> T1 error; otherwise -> 52"),
    (16, "issue!", "0-1 5 7 9 13 23-24 27 38 -> T1 error; 4 -> T8 #[; 6 -> 21; 8 -> 17; 10 -> 19; 28-29 35 39 -> T15 issue; otherwise -> 22"),
    (17, "binary!", "0-3 14-21 25 32 37 -> 17; 9 -> T20 binary; 28 -> 18; otherwise -> T1 error"),
    (18, "-", "1 -> 17; 38-39 -> T1 error; otherwise -> 18"),
    (19, "char!", "10 -> T18 char; 34 -> 20; 38-39 -> T1 error; otherwise -> 19"),
    (20, "char!", "38-39 -> T1 error; otherwise -> 19"),
    (21, "-", "7 -> T10 #(; 38-39 -> T1 error; otherwise -> 21"),
    (22, "issue!", "0-1 4-10 28-29 35 39 -> T15 issue; 13 21 38 -> T1 error; otherwise -> 22"),
    (23, "integer!", "2-3 12 -> 23; 11 -> 16; 13 -> 31; 14 -> 33; 15 21 33 -> 30; 16 -> 42; 17 -> 26; 18 -> 27; 19 22 24-25 31-32 34 36-38 -> T1 error; 20 -> 39; 26 -> T21 percent; 29 -> 56; 30 -> 24; otherwise -> T16 integer"),
    (24, "float!", "0-1 4-10 21 23 27-28 35 39 -> T22 float; 2-3 12 -> 25; 11 -> 28; 14 -> 33; 17-18 -> 26; 26 -> T21 percent; otherwise -> T1 error"),
    (25, "float!", "2-3 12 -> 25; 11 15-16 19-20 22 24-25 31-34 36-38 -> T1 error; 14 -> 33; 17-18 -> 26; 26 -> T21 percent; 29 -> 56; 30 -> 29; otherwise -> T22 float"),
    (26, "float!", "0-1 4-10 13 21 23 27-28 35 39 -> T22 float; 2-3 32-33 -> 26; 29 -> 56; otherwise -> T1 error"),
    (27, "float!", "2-3 -> 27; 11-12 14-15 17 19 22 24-25 28 31 34 36-38 -> T1 error; 16 -> 42; 18 20 -> 40; 26 -> T21 percent; 29 -> 56; 30 -> 29; 32-33 -> 26; otherwise -> T22 float"),
    (28, "float!", "2 -> T22 float; 11-13 26 29 31 34 38 -> T1 error; 14-20 24-25 30 32-33 36-37 -> 28; otherwise -> T23 nan-inf"),
    (29, "tuple!", "0-1 4-10 13 21 23 28 35 39 -> T24 tuple; 2-3 30 -> 29; otherwise -> T1 error"),
    (30, "date!", "0-1 4-10 23 28 31 35 39 -> T25 date; 26-27 29 34 36 38 -> T1 error; otherwise -> 30"),
    (31, "time!", "2-3 -> 32; otherwise -> T1 error"),
    (32, "time!", "0-1 4-10 21 23 28 35 39 -> T28 time; 2-3 13 30 -> 32; otherwise -> T1 error"),
    (33, "pair!", "2-3 32-33 -> 34; 29 -> 56; otherwise -> T1 error"),
    (34, "pair!", "0-1 4-10 13 21 23 28 35 39 -> T26 pair; 2-3 17-18 30 -> 34; 29 -> 56; otherwise -> T1 error"),
    (35, "point2D!", "0 2-3 5 11 17-20 27 30 32-33 37 -> 35; 7 -> T27 point; otherwise -> T1 error"),
    (36, "money!", "2-3 -> 37; otherwise -> T1 error"),
    (37, "money!", "0-1 4-11 13 21 23 28 35 39 -> T29 money; 2-3 12 -> 37; 30 -> 38; otherwise -> T1 error"),
    (38, "money!", "0-1 4-11 13 21 23 28 35 39 -> T29 money; 2-3 12 -> 38; otherwise -> T1 error"),
    (39, "-", "2-3 18 20 -> 39; 16 -> 41; 29 -> 56; otherwise -> T1 error"),
    (40, "integer!", "2-3 18 20 -> 40; 12 14-15 17 19 23-25 30 32-34 36-37 -> 52; 13 -> 53; 16 -> 41; 21 -> T9 path; 26-27 38 -> T1 error; 29 -> 56; 31 -> 37; otherwise -> T14 word"),
    (41, "word!", "0-1 4-10 22 28 35 39 -> T33 hex; 11 26-27 38 -> T1 error; 13 -> 53; 21 -> T9 path; 29 -> 56; 31 -> 37; otherwise -> 52"),
    (42, "integer!", "0-1 4-10 22-23 28 35 39 -> T33 hex; 21 -> T9 path; 29 -> 56; 31 -> 37; otherwise -> T1 error"),
    (43, "tag!", "0-1 4-10 28 35 39 -> T14 word; 12 -> 46; 13 -> 53; 23 -> 43; 24-25 33 -> 52; 38 -> T1 error; otherwise -> 44"),
    (44, "tag!", "10 -> 45; 12 -> 46; 24 -> T30 tag; 38-39 -> T1 error; otherwise -> 44"),
    (45, "tag!", "10 -> 44; 38-39 -> T1 error; otherwise -> 45"),
    (46, "tag!", "12 -> 44; 38-39 -> T1 error; otherwise -> 46"),
    (47, "word!", "0-1 4-11 22 28 35 39 -> T14 word; 2-3 -> 23; 12 26 34 38 -> T1 error; 21 -> T9 path; 30 -> 49; 31 -> 37; otherwise -> 52"),
    (48, "word!", "0-1 4-11 22 28 35 39 -> T14 word; 12 26 31 34 38 -> T1 error; 21 -> T9 path; otherwise -> 52"),
    (49, "word!", "0-1 4-11 22 28 35 39 -> T14 word; 2-3 32-33 -> 50; 13 -> 53; 21 -> T9 path; 26-27 31 38 -> T1 error; 29 -> 56; otherwise -> 52"),
    (50, "float!", "0-1 4-10 13 21 23 35 39 -> T22 float; 2-3 17-18 32-33 -> 50; 14 -> 33; 26 -> T21 percent; 29 -> 56; otherwise -> T1 error"),
    (51, "word!", "14-20 24 30 34 36-37 -> 52; 21 -> 13; 23 -> 43; 25 -> 58; 26 -> 54; 32-33 -> 48; otherwise -> T1 error"),
    (52, "word!", "0-1 4-11 22-23 28 35 39 -> T14 word; 13 -> 53; 21 -> T9 path; 26-27 38 -> T1 error; 29 -> 56; 31 -> 36; otherwise -> 52"),
    (53, "set-word!", "0-1 4-10 22 28 35 39 -> T14 word; 23 38 -> T1 error; otherwise -> 55"),
    (54, "word!", "0-1 4-9 22 28 35 39 -> T14 word; 26 -> 54; otherwise -> T1 error"),
    (55, "url!", "0-1 4-10 22-23 28 35 39 -> T31 url; 24 34 38 -> T1 error; otherwise -> 55"),
    (56, "email!", "2-3 14-20 26 30 32-33 36-37 -> 56; 11-13 24-25 27 29 31 34 38 -> T1 error; otherwise -> T32 email"),
    (57, "ref!", "0-1 4-10 23 28 35 39 -> T35 ref; 11-12 22 24-25 27 29 31 34 38 -> T1 error; otherwise -> 57"),
    (58, "word!", "0-1 4-10 13 22 28 35 39 -> T14 word; 11 26-27 29 31 38 -> T1 error; 21 -> T9 path; otherwise -> 52"),
    (59, "path!", "2-3 -> 60; 6 -> T4 (; 7 -> T5 ); 10 -> 2; 11 -> 63; 12-13 -> 61; 14-20 24-25 30 36-37 -> 62; 23 -> 43; 29 -> 57; 31 -> 36; 32-33 -> 64; otherwise -> T1 error"),
    (60, "integer!", "0-1 4-10 13 21 23 28 35 39 -> T16 integer; 2-3 12 -> 60; 14 -> 33; 17-18 -> 26; 26 -> T21 percent; 29 -> 56; 30 -> 24; otherwise -> T1 error"),
    (61, "word!", "14-20 23-25 30 32-33 36-37 -> 62; otherwise -> T1 error"),
    (62, "word!", "0-1 4-10 13 21-22 28 35 39 -> T14 word; 11 26-27 38 -> T1 error; 29 -> 56; 31 -> 36; otherwise -> 62"),
    (63, "issue!", "0-1 5-9 13 21 23-25 27-29 35 38-39 -> T1 error; 4 -> 21; 10 -> 19; otherwise -> 22"),
    (64, "word!", "2-3 -> 60; 11-12 23 26-27 34 38 -> T1 error; 14-20 24-25 30 36-37 -> 62; 29 -> 56; 31 -> 36; 32-33 -> 64; otherwise -> T14 word"),
]

# Datatype of each token class's terminal state.
TERMINAL_TYPES = [
    "-", "error!", "-", "-", "-", "-", "-", "string!", "-", "-", "-", "-", "-", "string!",
    "word!", "issue!", "integer!", "refinement!", "char!", "file!", "binary!", "percent!",
    "float!", "float!", "tuple!", "date!", "pair!", "point2D!", "time!", "money!", "tag!",
    "url!", "email!", "integer!", "string!", "ref!",
]


def type_name(datatype):
    if datatype == "-":
        return "0"
    return "TYPE_" + datatype.rstrip("!").replace("-", "_").upper()


def parse_classes(text):
    result = []
    for item in text.split():
        if "-" in item:
            lo, hi = item.split("-")
            result.extend(range(int(lo), int(hi) + 1))
        else:
            result.append(int(item))
    return result


def parse_target(text):
    m = re.match(r"\s*(T?)(\d+)", text)
    if not m:
        raise ValueError("bad target: " + text)
    value = int(m.group(2))
    return TERMINAL_BASE + value if m.group(1) else value


def build_row(rules):
    row = [None] * CLASS_COUNT
    default = None
    for rule in rules.split(";"):
        lhs, rhs = rule.split("->")
        target = parse_target(rhs)
        if lhs.strip() == "otherwise":
            default = target
            continue
        for cls in parse_classes(lhs):
            if row[cls] is not None:
                raise ValueError("class %d listed twice" % cls)
            row[cls] = target
    for cls in range(CLASS_COUNT):
        if row[cls] is None:
            if default is None:
                raise ValueError("class %d has no target" % cls)
            row[cls] = default
    return row


def build_byte_table():
    table = [None] * 256
    for cls, byte_list, flags in BYTE_CLASSES:
        entry = cls
        for bit in flags:
            entry |= 1 << bit
        for b in byte_list:
            if table[b] is not None:
                raise ValueError("byte %02X classified twice" % b)
            table[b] = entry
    missing = [b for b in range(256) if table[b] is None]
    if missing:
        raise ValueError("unclassified bytes: %s" % missing)
    return table


def main():
    out = sys.stdout
    byte_table = build_byte_table()
    if [s for s, _, _ in STATES] != list(range(STATE_COUNT)):
        raise ValueError("states must be listed 0..64 in order")
    rows = [build_row(rules) for _, _, rules in STATES]
    out.write("// Generated by tools/gen_lexer_tables.py from the automaton's rules; do not edit.\n")
    out.write('#include "services/lexer_tables.h"\n\nnamespace zel::lexer {\n\n')
    out.write("const u32 byte_classes[256] = {\n")
    for i in range(0, 256, 8):
        out.write("  " + " ".join("0x%08Xu," % v for v in byte_table[i:i + 8]) + "\n")
    out.write("};\n\n")
    out.write("const u8 transitions[kStateCount * kClassCount] = {\n")
    for state, row in enumerate(rows):
        out.write("  // %d\n  " % state + " ".join("%d," % v for v in row) + "\n")
    out.write("};\n\n")
    out.write("const u8 state_types[kTerminalBase + kTokenClassCount] = {\n")
    types = [type_name(t) for _, t, _ in STATES] + ["0"] + [type_name(t) for t in TERMINAL_TYPES]
    for i in range(0, len(types), 6):
        out.write("  " + " ".join(t + "," for t in types[i:i + 6]) + "\n")
    out.write("};\n\n}  // namespace zel::lexer\n")


if __name__ == "__main__":
    main()

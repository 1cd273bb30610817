#!/usr/bin/env python3
"""Writes tests/data/float_form_reference.txt: the texts of the float formatter for float!
(kind 1), percent! (kind 3, the value already multiplied by 100) and time! seconds (kind 4),
with the pretty rules on and off. The digits come from Python's own "%.*g" formatting and repr,
which are correctly rounded; the rules on top are written here independently of the runtime.

Line format (fields separated by one space; the float as 16 hex digits of its bit pattern):
  F bits kind pretty text

Usage: gen_float_form_reference.py > tests/data/float_form_reference.txt
"""
import math
import random
import re
import struct

from gen_float_reference import decimal_digits, layout

SEED = 20261215
EPSILON = 2.0 ** -52


def bits_of(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def float_of(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def digits_text(x, kind, precision):
    if kind == 4 and precision == 6:
        digits, point = decimal_digits(x, 6)
        return layout(x < 0, digits, point, False)
    return "%.*g" % (precision, x)


def rounding_tail(text):
    if "e" in text:
        mantissa = text[: text.index("e")]
    else:
        mantissa = text
        first = 1 if text.startswith("-") else 0
        if text[first] == "0" and len(text) == 17:
            return False
    return len(mantissa) > 16 and mantissa[-2:] in ("01", "99")


def form(x, kind, pretty):
    if math.isinf(x):
        return "-1.#INF" if x < 0 else "1.#INF"
    if math.isnan(x):
        return "1.#NaN"
    if pretty and abs(x) < EPSILON:
        return "0%" if kind == 3 else "0.0"
    precision = {1: 16, 3: 13, 4: 6}[kind]
    text = digits_text(x, kind, precision)
    if pretty and rounding_tail(text):
        text = digits_text(x, kind, 5 if kind == 4 else 14)
    text = re.sub(r"e\+?(-?)0*(\d)", r"e\1\2", text)
    if kind == 3:
        return text + "%"
    if kind == 1 and "." not in text:
        text = text.replace("e", ".0e") if "e" in text else text + ".0"
    return text


def floats(rng):
    values = []
    for _ in range(300):  # any finite bit pattern
        while True:
            x = float_of(rng.getrandbits(64))
            if math.isfinite(x):
                break
        values.append(x)
    for _ in range(300):  # sums and products of short decimals: binary rounding tails
        a = rng.randrange(1, 10 ** rng.randint(1, 6)) / 10 ** rng.randint(0, 6)
        b = rng.randrange(1, 10 ** rng.randint(1, 6)) / 10 ** rng.randint(0, 6)
        values.append(rng.choice([a + b, a - b, a * b, a / b]))
    for _ in range(200):  # short decimal texts of every magnitude
        values.append(float(f"{rng.randrange(1, 10 ** rng.randint(1, 17))}e{rng.randint(-25, 25)}"))
    for k in range(-20, 24):
        for base in (1.0, 9.5, 9.999999999999999, 1.2345678901234567, 2.220446049250313e-16):
            values.append(base * 10.0 ** k)
    values += [0.0, -0.0, math.inf, -math.inf, math.nan, 5e-324, 1.7976931348623157e308]
    return [-v if rng.random() < 0.3 else v for v in values]


def seconds(rng):
    values = [rng.uniform(1e-6, 60.0) for _ in range(300)]
    values += [rng.randrange(0, 60_000_000) / 1_000_000 for _ in range(100)]
    values += [59.9999949, 59.9999951, 9.9999951, 1e-6, 0.0000123456789, 0.5, 12.3456789]
    return values


def main():
    rng = random.Random(SEED)
    print("# Float formatter texts, made by tools/float/gen_float_form_reference.py.")
    for x in floats(rng):
        for kind in (1, 3):
            for pretty in (1, 0):
                print(f"F {bits_of(x):016x} {kind} {pretty} {form(x, kind, pretty)}")
    for x in seconds(rng):
        print(f"F {bits_of(x):016x} 4 1 {form(x, 4, 1)}")


if __name__ == "__main__":
    main()

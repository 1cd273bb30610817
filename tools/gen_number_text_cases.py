#!/usr/bin/env python3
"""Generates tests/data/number_text_cases.txt: random integer and float texts in the language's
spelling (signs, apostrophes between digits, "," or "." as the point) with the values Python's
int() and float() give for them, as independent expectations for the text-to-number
conversions.

Lines: "I <text> <value>" or "I <text> overflow"; "F <text> <float.hex() of the value>".
Run from the repository root: tools/gen_number_text_cases.py > tests/data/number_text_cases.txt
"""
import random

INT_MIN, INT_MAX = -2**31, 2**31 - 1


def digits(rng, n, lead_nonzero=True):
    first = rng.choice("123456789" if lead_nonzero else "0123456789")
    return first + "".join(rng.choice("0123456789") for _ in range(n - 1))


def with_apostrophes(rng, text):
    if len(text) < 2 or rng.random() < 0.5:
        return text
    out = text[0]
    for ch in text[1:]:
        if rng.random() < 0.25:
            out += "'"
        out += ch
    return out


def integer_case(rng):
    n = rng.choice([1, 2, 5, 9, 10, 10, 10, 11, 12])
    body = digits(rng, n)
    sign = rng.choice(["", "", "-", "+"])
    value = int(sign + body) if sign != "+" else int(body)
    text = sign + with_apostrophes(rng, body)
    expected = str(value) if INT_MIN <= value <= INT_MAX else "overflow"
    return "I %s %s" % (text, expected)


def float_case(rng):
    int_part = digits(rng, rng.randint(1, 18))
    frac = digits(rng, rng.randint(0, 18), lead_nonzero=False)
    exponent = ""
    if rng.random() < 0.6:
        exponent = rng.choice("eE") + rng.choice(["", "+", "-"]) + str(rng.randint(0, 290))
    sign = rng.choice(["", "-", "+"])
    plain = sign + int_part + ("." + frac if frac else "") + exponent
    value = float(plain)
    point = rng.choice([".", "."] + [","])
    text = sign + with_apostrophes(rng, int_part) + (point + frac if frac else "") + exponent
    return "F %s %s" % (text, value.hex())


def main():
    rng = random.Random(20261214)
    for _ in range(1500):
        print(integer_case(rng))
    for _ in range(3000):
        print(float_case(rng))


if __name__ == "__main__":
    main()

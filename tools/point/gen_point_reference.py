#!/usr/bin/env python3
"""Writes tests/data/point_reference.txt: point2D! arithmetic with float32 components, made with
Python's struct module for the float32 rounding.

Each component is widened to float64, combined with its operand in float64 and rounded to
float32 (struct's "f" packing rounds to nearest even). A float operand is first rounded to
float32. Division follows IEEE rules (x / 0 is an infinity or NaN), remainder is C's fmod with a
NaN for a zero or NaN divisor and the dividend for an infinite divisor.

Line: op kind ax ay b0 b1 rx ry text
  op    add subtract multiply divide remainder
  kind  p (the right operand is a point: b0 b1 its float32 bits) or f (a float: b0 the float64
        bits, b1 "-")
  ax ay rx ry  float32 bit patterns in hexadecimal of the left point and of the result
  text  the formed result, "(x, y)" with each component written "%.7g", the exponent without
        "+" or leading zeros, "0" below 2^-52 in magnitude, "1.#INF", "-1.#INF", "1.#NaN"

Usage: gen_point_reference.py > tests/data/point_reference.txt
"""
import math
import random
import struct

SEED = 20261214
CASES = 600
OPS = ["add", "subtract", "multiply", "divide", "remainder"]


def f32(x):
    try:
        return struct.unpack("<f", struct.pack("<f", x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def bits32(x):
    return "%08x" % struct.unpack("<I", struct.pack("<f", x))[0]


def bits64(x):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def divide(a, b):
    if b != 0:
        return a / b
    if a == 0 or math.isnan(a):
        return math.nan
    return math.copysign(math.inf, a) * math.copysign(1.0, b)


def remainder(a, b):
    if math.isnan(b) or b == 0 or math.isinf(a) or math.isnan(a):
        return math.nan
    if math.isinf(b):
        return a
    return math.fmod(a, b)


def apply(op, a, b):
    if op == "add":
        return a + b
    if op == "subtract":
        return a - b
    if op == "multiply":
        return a * b
    if op == "divide":
        return divide(a, b)
    return remainder(a, b)


def text(x):
    if math.isnan(x):
        return "1.#NaN"
    if math.isinf(x):
        return "1.#INF" if x > 0 else "-1.#INF"
    if abs(x) < 2.0 ** -52:
        return "0"
    t = "%.7g" % x
    if "e" in t:
        mantissa, exponent = t.split("e")
        sign = "-" if exponent[0] == "-" else ""
        t = mantissa + "e" + sign + (exponent.lstrip("+-").lstrip("0") or "0")
    return t


def component(rng):
    kind = rng.random()
    if kind < 0.1:
        return 0.0
    if kind < 0.2:
        return float(rng.randint(-1000, 1000))
    if kind < 0.3:
        return f32(rng.choice([0.1, -0.1, 0.5, 1e-8, 3.4e38, -3.4e38, 1e30]))
    return f32(rng.uniform(-1e4, 1e4) * 10.0 ** rng.randint(-6, 6))


def main():
    rng = random.Random(SEED)
    specials = [(0.0, 0.0, "divide", "f", 0.0), (1.0, 2.0, "divide", "f", 0.0),
                (1.0, 2.0, "multiply", "f", 0.1), (1.5, 2.0, "add", "f", 1.0),
                (5.0, -5.0, "remainder", "f", math.inf), (3.4e38, 1.0, "multiply", "f", 10.0),
                (1.0, 2.0, "remainder", "p", 0.0)]
    lines = []
    for ax, ay, op, kind, b in specials:
        ax, ay = f32(ax), f32(ay)
        if kind == "f":
            fs = f32(b)
            bx = by = fs
            operand = "%s -" % bits64(b)
        else:
            bx = by = f32(b)
            operand = "%s %s" % (bits32(bx), bits32(by))
        rx, ry = f32(apply(op, ax, bx)), f32(apply(op, ay, by))
        lines.append("%s %s %s %s %s %s %s (%s, %s)" % (op, kind, bits32(ax), bits32(ay), operand,
                                                       bits32(rx), bits32(ry), text(rx), text(ry)))
    for _ in range(CASES):
        op = rng.choice(OPS)
        ax, ay = component(rng), component(rng)
        if rng.random() < 0.5:
            kind = "p"
            bx, by = component(rng), component(rng)
            operand = "%s %s" % (bits32(bx), bits32(by))
        else:
            kind = "f"
            b = rng.uniform(-100, 100) * 10.0 ** rng.randint(-3, 3)
            bx = by = f32(b)
            operand = "%s -" % bits64(b)
        rx, ry = f32(apply(op, ax, bx)), f32(apply(op, ay, by))
        lines.append("%s %s %s %s %s %s %s (%s, %s)" % (op, kind, bits32(ax), bits32(ay), operand,
                                                       bits32(rx), bits32(ry), text(rx), text(ry)))
    print("\n".join(lines))


if __name__ == "__main__":
    main()

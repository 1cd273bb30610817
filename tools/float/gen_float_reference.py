#!/usr/bin/env python3
"""Writes tests/data/float_text_reference.txt: reference conversions between binary64 floats and
decimal text, made with Python's own float repr, format and float(), which are correctly rounded.

Line kinds (fields separated by one space; the float as 16 hex digits of its bit pattern):
  D bits limit dot_zero digits point text
      the digits of the float (shortest round-trip digits exactly as repr chooses them; with a
      limit n > 0 and more than n shortest digits, the value correctly rounded to n digits),
      value = 0.digits x 10^point, and the float's text in the language's float layout.
  P bits adjustment text
      the whole text reads as the float, with its decimal exponent raised by the adjustment
      (an underflow to zero gives positive zero).

Usage: gen_float_reference.py > tests/data/float_text_reference.txt
"""
import decimal
import math
import random
import struct

SEED = 20261214


def bits_of(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def float_of(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def split_mantissa(mantissa, exponent):
    """Digits without leading and trailing zeros, and the point of 0.digits x 10^point."""
    whole, _, fraction = mantissa.partition(".")
    digits = whole + fraction
    point = len(whole) + exponent
    stripped = digits.lstrip("0")
    point -= len(digits) - len(stripped)
    return stripped.rstrip("0"), point


def shortest_digits(x):
    text = repr(abs(x))
    mantissa, _, exponent = text.partition("e")
    return split_mantissa(mantissa, int(exponent or 0))


def rounded_digits(x, n):
    mantissa, _, exponent = format(abs(x), f".{n - 1}e").partition("e")
    return split_mantissa(mantissa, int(exponent))


def decimal_digits(x, limit):
    digits, point = shortest_digits(x)
    if limit > 0 and len(digits) > limit:
        digits, point = rounded_digits(x, limit)
    return digits, point


def layout(negative, digits, point, dot_zero):
    """The language's float layout, written independently of the runtime's code."""
    exponent = point - 1
    fraction_end = ".0" if dot_zero else ""
    if exponent >= 17 or exponent <= -8:
        rest = "." + digits[1:] if len(digits) > 1 else fraction_end
        text = digits[0] + rest + "e" + str(exponent)
    elif point >= 1:
        whole = digits[:point].ljust(point, "0")
        rest = digits[point:]
        text = whole + ("." + rest if rest else fraction_end)
    else:
        text = "0." + "0" * -point + digits
    return ("-" if negative else "") + text


def random_doubles(rng):
    values = []
    for _ in range(500):  # any finite bit pattern
        while True:
            x = float_of(rng.getrandbits(64))
            if math.isfinite(x) and x != 0.0:
                break
        values.append(x)
    for _ in range(500):  # short decimal texts, where rounding to few digits matters
        mantissa = rng.randrange(1, 10 ** rng.randint(1, 17))
        values.append(float(f"{mantissa}e{rng.randint(-30, 30)}"))
    for _ in range(150):  # integers and values around the layout thresholds
        values.append(float(rng.randrange(1, 2 ** 53)) * rng.choice([1, 10, 1e10, 1e-10]))
    for k in range(-12, 24):
        for base in (1.0, 9.5, 9.999999999999999, 1.2345678901234567):
            values.append(base * 10.0 ** k)
    for _ in range(150):  # subnormals and the extremes
        values.append(float_of(rng.randrange(1, 2 ** 52)))
    values += [5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 0.1, 0.3, 2.0 ** 63]
    return [-v if rng.random() < 0.3 else v for v in values]


def digit_lines(rng):
    lines = []
    for x in random_doubles(rng):
        for limit in (0, rng.choice([1, 2, 3, 6, 6, 10, 15, 16, 16, 17, 22])):
            dot_zero = rng.random() < 0.7
            digits, point = decimal_digits(x, limit)
            text = layout(x < 0, digits, point, dot_zero)
            lines.append(f"D {bits_of(x):016x} {limit} {int(dot_zero)} {digits} {point} {text}")
    return lines


def expected_float(text, adjustment):
    with decimal.localcontext() as context:
        context.prec = 2000
        context.Emin, context.Emax = -999999, 999999
        value = float(decimal.Decimal(text).scaleb(adjustment))
    return 0.0 if value == 0.0 else value  # an underflow is positive zero


def random_text(rng):
    digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 40)))
    cut = rng.randint(0, len(digits))
    mantissa = digits[:cut] + ("." + digits[cut:] if cut < len(digits) else "")
    if not any(c in "123456789" for c in mantissa):
        mantissa = "1" + mantissa
    sign = rng.choice(["", "", "-", "+"])
    exponent = ""
    if rng.random() < 0.6:
        exponent = rng.choice("eE") + rng.choice(["", "-", "+"]) + str(rng.randint(0, 340))
    return sign + mantissa + exponent


def halfway_text(rng, x, nudge):
    """The exact midpoint above |x|, or a text just below or above it."""
    with decimal.localcontext() as context:
        context.prec = 2000
        mid = (decimal.Decimal(x) + decimal.Decimal(math.nextafter(x, math.inf))) / 2
        text = format(mid, "f") if nudge == 0 else format(mid, "e")
    if nudge == 0:
        return text
    mantissa, _, exponent = text.partition("e")
    tail = "0" * rng.randint(0, 30) + ("1" if nudge > 0 else "")
    if nudge < 0:
        return format(mid - decimal.Decimal(10) ** (int(exponent) - 60), "e")
    return mantissa + tail + "e" + exponent


def parse_lines(rng):
    lines = []
    texts = [(random_text(rng), 0) for _ in range(1400)]
    texts += [(repr(x), 0) for x in random_doubles(rng)[:300]]
    texts += [(random_text(rng), rng.choice([-2, -2, 3])) for _ in range(100)]
    for _ in range(100):  # halfway cases between neighbours of every magnitude
        x = float_of(rng.getrandbits(63))
        if math.isfinite(x) and x != 0.0 and math.nextafter(x, math.inf) != math.inf:
            for nudge in (-1, 0, 1):
                texts.append((halfway_text(rng, x, nudge), 0))
    for k in range(8):  # subnormal halfway cases need hundreds of digits
        texts.append((halfway_text(rng, float_of(rng.randrange(1, 2 ** 52)), k % 3 - 1), 0))
    texts += [(t, 0) for t in ["1.7976931348623158e308", "1.7976931348623159e308",
                               "2.4703282292062327e-324", "2.4703282292062328e-324",
                               "9007199254740993", "2.2250738585072011e-308", "1e23",
                               "8.98846567431158e307", "4.9406564584124654e-324"]]
    for text, adjustment in texts:
        value = expected_float(text, adjustment)
        lines.append(f"P {bits_of(value):016x} {adjustment} {text}")
    return lines


def main():
    rng = random.Random(SEED)
    print("# Float and text reference conversions, made by tools/float/gen_float_reference.py.")
    for line in digit_lines(rng) + parse_lines(rng):
        print(line)


if __name__ == "__main__":
    main()

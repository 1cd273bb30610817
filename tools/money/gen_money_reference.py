#!/usr/bin/env python3
"""Writes tests/data/money_reference.txt: money arithmetic on pairs of amounts, made with Python's
decimal module at a precision wide enough to be exact.

Amounts have 17 integer and 5 fractional digits. Line: a b sum difference product quotient
remainder, each amount written with a leading "-" when negative and all 5 decimals. A result
that does not fit 17 integer digits, or a product or quotient of non-zero operands that
truncates to zero, is "overflow"; a division or remainder by zero is "zero-divide". Products
and quotients are truncated toward zero at the fifth decimal; a remainder has the sign of the
dividend (a - trunc(a / b) x b).

Usage: gen_money_reference.py > tests/data/money_reference.txt
"""
import decimal
import random

SEED = 20261214
PAIRS = 1500
STEP = decimal.Decimal("0.00001")
LIMIT = decimal.Decimal(10) ** 17

decimal.getcontext().prec = 80
decimal.getcontext().traps[decimal.Inexact] = False


def text(x):
    if x.is_zero():
        return "0.00000"
    return "%s%s" % ("-" if x < 0 else "", abs(x).quantize(STEP))


def fits(x):
    return "overflow" if abs(x) >= LIMIT else text(x)


def truncated(x, a, b):
    r = x.quantize(STEP, rounding=decimal.ROUND_DOWN)
    if r.is_zero() and not a.is_zero() and not b.is_zero():
        return "overflow"
    return fits(r)


def quotient(a, b):
    if b.is_zero():
        return "zero-divide"
    return truncated(a / b, a, b)


def remainder(a, b):
    if b.is_zero():
        return "zero-divide"
    return text(a % b)  # decimal's % keeps the dividend's sign and truncates the quotient


def amount(rng, digits):
    units = rng.randint(10 ** (digits - 1), 10 ** digits - 1) if digits > 0 else 0
    value = decimal.Decimal(units) * STEP
    return -value if rng.random() < 0.4 else value


def pairs(rng):
    fixed = [("10", "3"), ("1", "0"), ("7", "2"), ("-7", "2"), ("7.5", "2"), ("0", "5"),
             ("0.00001", "3"), ("99999999999999999", "1"), ("10000000000000000", "0.5"),
             ("99999999999999999.99999", "0.00001"), ("0.001", "0.001"), ("2.5", "2"),
             ("-6", "3"), ("6", "-3"), ("1", "3"), ("12345.67891", "-0.00007")]
    for a, b in fixed:
        yield decimal.Decimal(a), decimal.Decimal(b)
    for _ in range(PAIRS):
        a = amount(rng, rng.randint(0, 22))
        kind = rng.random()
        if kind < 0.15 and not a.is_zero():
            # a divisor that goes exactly into a, or nearly
            b = (a / rng.randint(1, 999)).quantize(STEP, rounding=decimal.ROUND_DOWN)
        else:
            b = amount(rng, rng.randint(0, 22))
        yield a, b


def main():
    rng = random.Random(SEED)
    print("# Money arithmetic reference, made by tools/money/gen_money_reference.py.")
    for a, b in pairs(rng):
        print(" ".join([text(a), text(b), fits(a + b), fits(a - b), truncated(a * b, a, b),
                        quotient(a, b), remainder(a, b)]))


if __name__ == "__main__":
    main()

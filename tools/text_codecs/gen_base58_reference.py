#!/usr/bin/env python3
"""Writes tests/data/base58_reference.txt: byte strings and their base-58 text, computed with
Python's integers (the bytes read as one big-endian number, written in base 58 most significant
digit first, each leading zero byte as a "1").

One line per case: the bytes in hexadecimal, a space, the text.

Usage: gen_base58_reference.py > tests/data/base58_reference.txt
"""
import random

ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"
SEED = 20261214


def base58(data):
    zeros = len(data) - len(data.lstrip(b"\0"))
    number = int.from_bytes(data, "big")
    digits = ""
    while number:
        number, digit = divmod(number, 58)
        digits = ALPHABET[digit] + digits
    return "1" * zeros + digits


def cases(rng):
    yield b"\0"
    yield b"\0\0\0"
    yield b"\xff"
    yield bytes([57])
    yield bytes([58])
    yield b"\xff" * 32
    for n in range(1, 40):
        yield bytes(rng.randrange(256) for _ in range(n))
    for n in (64, 100, 257):
        yield bytes(rng.randrange(256) for _ in range(n))
    for zeros in range(1, 5):
        yield b"\0" * zeros + bytes(rng.randrange(1, 256) for _ in range(rng.randrange(1, 20)))


def main():
    rng = random.Random(SEED)
    print("# Base-58 reference cases, made by tools/text_codecs/gen_base58_reference.py.")
    for data in cases(rng):
        print(data.hex(), base58(data))


if __name__ == "__main__":
    main()

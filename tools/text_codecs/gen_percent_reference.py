#!/usr/bin/env python3
"""Writes tests/data/percent_reference.txt: percent encoding and decoding made with Python's
urllib.parse.quote and unquote.

Line kinds (fields separated by one space):
  E set utf8 text
      quote of the text whose UTF-8 bytes are given in hexadecimal, with the component set
      (set C: only the unreserved characters stay bare) or the URL set (set U: those and
      ! # $ & ' ( ) * + , / : = ? @); the encoded text follows.
  D utf8 codepoints
      unquote of the text whose UTF-8 bytes are given; the result's code points in hexadecimal,
      joined by "." ("-" for an empty result).
Decoding cases are made so that every escape belongs to a whole escaped character, where
unquote and the percent decoder agree.

Usage: gen_percent_reference.py > tests/data/percent_reference.txt
"""
import random
from urllib.parse import quote, unquote

SEED = 20261214
URL_SAFE = "!#$&'()*+,/:=?@"
SAMPLES = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~AZaz09\t\n\x00\x7f" + \
    "\u00a0\u00e9\u00ff\u0100\u07ff\u0800\u20ac\ufffd\uffff\U00010000\U0001f600\U0010ffff"


def random_text(rng, n):
    return "".join(rng.choice(SAMPLES) if rng.random() < 0.7 else chr(rng.randrange(0x20, 0x3000))
                   for _ in range(n))


def escape_char(rng, ch):
    escaped = "".join("%{:02X}".format(b) for b in ch.encode("utf-8"))
    return escaped.lower() if rng.random() < 0.3 else escaped


def mixed_encoding(rng, text):
    """Each character escaped whole, or left raw when it cannot start an escape by accident."""
    out = []
    for ch in text:
        if ch == "%" or rng.random() < 0.5:
            out.append(escape_char(rng, ch))
        else:
            out.append(ch)
    return "".join(out)


def codepoints(text):
    return ".".join("{:X}".format(ord(c)) for c in text) or "-"


def main():
    rng = random.Random(SEED)
    print("# Percent coding reference cases, made by tools/text_codecs/gen_percent_reference.py.")
    texts = ["", "a b", "a/b?c=d&e", "\u00e9", "100%", "~-._"] + \
        [random_text(rng, rng.randrange(1, 24)) for _ in range(200)]
    for text in texts:
        utf8 = text.encode("utf-8").hex() or "-"
        print("E C", utf8, quote(text, safe="") or "-")
        print("E U", utf8, quote(text, safe=URL_SAFE) or "-")
    for text in texts:
        encoded = mixed_encoding(rng, text)
        print("D", encoded.encode("utf-8").hex() or "-", codepoints(unquote(encoded)))
    for literal in ["100%", "%", "%4", "%zz", "a%%41", "%%", "50% off"]:
        print("D", literal.encode("utf-8").hex(), codepoints(unquote(literal)))


if __name__ == "__main__":
    main()

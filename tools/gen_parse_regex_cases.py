#!/usr/bin/env python3
"""Writes tests/data/parse_regex_cases.txt: random PARSE rules with a regular-expression
equivalent, random short inputs, and whether Python's re.fullmatch accepts each input.

PARSE never backtracks into a rule that has matched, so each construct maps onto a regular
expression that does not either: blocks become atomic groups, repetitions are possessive, and
to/thru scan for the first occurrence. Literals compare without case (re.IGNORECASE); charsets
are bitsets that compare code points exactly, so they are written case-sensitive (?-i:...).

Line format: input <TAB> rules <TAB> 1 or 0. Rules use the test reader's syntax; the charset
words cs-ab, cs-bc and cs-c are defined by the test.
"""
import random
import re
import sys

CHARSETS = {"cs-ab": "[ab]", "cs-bc": "[bc]", "cs-c": "[c]"}
INPUT_ALPHABET = "abcAB"


# Each construct gives (rules text, regular expression, producer); a producer makes a random
# text the construct is likely to accept, so that about half the inputs match.


def random_case(rng, text):
    return "".join(c.upper() if rng.random() < 0.3 else c for c in text)


def literal(rng):
    text = "".join(rng.choice("abc") for _ in range(rng.randint(1, 2)))
    return '"%s"' % text, re.escape(text), lambda r: random_case(r, text)


def atom(rng):
    if rng.random() < 0.35:
        name = rng.choice(sorted(CHARSETS))
        members = CHARSETS[name][1:-1]
        return name, "(?-i:%s)" % CHARSETS[name], lambda r: r.choice(members)
    if rng.random() < 0.15:
        ch = rng.choice("abc")
        return '#"%s"' % ch, re.escape(ch), lambda r: random_case(r, ch)
    return literal(rng)


def alternatives(rng, make, count):
    parts = [make(rng) for _ in range(count)]
    rules = " | ".join(p[0] for p in parts)
    regex = "|".join(p[1] for p in parts)
    return rules, regex, lambda r: r.choice(parts)[2](r)


def concatenation(items):
    rules = " ".join(i[0] for i in items)
    regex = "".join(i[1] for i in items)
    return rules, regex, lambda r: "".join(i[2](r) for i in items)


def atom_sequence(rng):
    return concatenation([atom(rng) for _ in range(rng.randint(1, 2))])


def repeat_operand(rng):
    if rng.random() < 0.7:
        return atom(rng)
    rules, regex, produce = alternatives(rng, atom_sequence, rng.randint(1, 2))
    return "[%s]" % rules, "(?>%s)" % regex, produce


def repetition(rng):
    word = rng.choice(["some", "any", "opt"])
    rules, regex, produce = repeat_operand(rng)
    quantifier = {"some": "++", "any": "*+", "opt": "?+"}[word]
    low, high = {"some": (1, 3), "any": (0, 2), "opt": (0, 1)}[word]
    return ("%s %s" % (word, rules), "(?:%s)%s" % (regex, quantifier),
            lambda r: "".join(produce(r) for _ in range(r.randint(low, high))))


def search(rng):
    word = rng.choice(["to", "thru"])
    rules, regex, produce = atom(rng)
    scan = "(?:(?!%s).)*+" % regex
    tail = "(?=%s)" % regex if word == "to" else regex

    def produce_search(r):
        skipped = "".join(r.choice(INPUT_ALPHABET) for _ in range(r.randint(0, 2)))
        return skipped + (produce(r) if word == "thru" else "")
    return "%s %s" % (word, rules), scan + tail, produce_search


def item(rng, depth):
    roll = rng.random()
    if roll < 0.3:
        return atom(rng)
    if roll < 0.55:
        return repetition(rng)
    if roll < 0.7:
        return search(rng)
    if depth > 0:
        rules, regex, produce = alternatives(rng, lambda r: sequence(r, depth - 1),
                                             rng.randint(1, 3))
        return "[%s]" % rules, "(?>%s)" % regex, produce
    return atom(rng)


def sequence(rng, depth):
    return concatenation([item(rng, depth) for _ in range(rng.randint(1, 3))])


def main():
    rng = random.Random(20261214)
    out = []
    for _ in range(400):
        rules, regex, produce = alternatives(rng, lambda r: sequence(r, 2), rng.randint(1, 2))
        pattern = re.compile("(?>%s)" % regex, re.IGNORECASE)
        for n in range(6):
            if n % 2 == 0:
                text = produce(rng)
            else:
                text = "".join(rng.choice(INPUT_ALPHABET) for _ in range(rng.randint(0, 6)))
            expected = 1 if pattern.fullmatch(text) else 0
            out.append("%s\t%s\t%d" % (text, rules, expected))
    path = sys.argv[1] if len(sys.argv) > 1 else "tests/data/parse_regex_cases.txt"
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

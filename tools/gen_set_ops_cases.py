#!/usr/bin/env python3
"""Writes tests/zel/eval/set-operations-test.zel: unique, union, intersect, exclude and difference
on random blocks and strings, with /case and /skip, and the results a plain Python model gives.

The model: a value is kept the first time its key is seen, in the order of the first series and
then the second. Keys fold case unless /case is given (words and ASCII letters alike); with /skip
a record is keyed by its first value and kept whole.

  unique a         records of a, first of each key
  union a b        unique of a then b
  intersect a b    unique records of a whose key occurs in b
  exclude a b      unique records of a whose key does not occur in b
  difference a b   unique records of a whose key is not in b, then those of b not in a
"""
import random
import sys

SEED = 7
OUT = "tests/zel/eval/set-operations-test.zel"


def records(series, skip):
    return [series[i:i + skip] for i in range(0, len(series), skip)]


def key(record, case):
    first = record[0]
    return first if case or isinstance(first, int) else first.lower()


def keep_first(recs, case):
    seen, out = set(), []
    for r in recs:
        k = key(r, case)
        if k not in seen:
            seen.add(k)
            out.append(r)
    return out


def model(op, a, b, case, skip):
    ra, rb = records(a, skip), records(b, skip) if b is not None else []
    ka = {key(r, case) for r in ra}
    kb = {key(r, case) for r in rb}
    if op == "unique":
        recs = ra
    elif op == "union":
        recs = ra + rb
    elif op == "intersect":
        recs = [r for r in ra if key(r, case) in kb]
    elif op == "exclude":
        recs = [r for r in ra if key(r, case) not in kb]
    else:
        recs = [r for r in ra if key(r, case) not in kb] + [r for r in rb if key(r, case) not in ka]
    return [v for r in keep_first(recs, case) for v in r]


def mold(series, text):
    if text:
        return '"%s"' % "".join(series)
    return "[%s]" % " ".join(str(v) for v in series)


def random_series(rng, text):
    n = rng.randint(0, 7)
    if text:
        return [rng.choice("aAbBcd") for _ in range(n)]
    return [rng.choice([1, 2, 3, "a", "A", "b", "B"]) for _ in range(n)]


def main():
    rng = random.Random(SEED)
    lines = []
    for op in ["unique", "union", "intersect", "exclude", "difference"]:
        for text in (False, True):
            for case in (False, True):
                for skip in (1, 2):
                    for _ in range(6):
                        a = random_series(rng, text)
                        b = None if op == "unique" else random_series(rng, text)
                        path = op + ("/case" if case else "") + ("/skip" if skip > 1 else "")
                        args = [mold(a, text)] + ([mold(b, text)] if b is not None else [])
                        if skip > 1:
                            args.append(str(skip))
                        code = "%s %s" % (path, " ".join(args))
                        expected = mold(model(op, a, b, case, skip), text)
                        lines.append("\t[%s] %s" % (code, expected))
    with open(sys.argv[1] if len(sys.argv) > 1 else OUT, "w") as f:
        f.write('Zel [Title: "Set operations against a reference model"]\n\n')
        f.write("; Written by tools/gen_set_ops_cases.py: each row is code and the result the\n")
        f.write("; generator's model gave for it.\n\n")
        f.write("cases: [\n%s\n]\n\n" % "\n".join(lines))
        f.write("foreach [code expected] cases [test mold code code expected]\n")


main()

# Parsing a few megabytes of records with a regular expression, checking that the whole
# text follows the grammar and summing what it holds.
import re

RECORD = re.compile(r"id=[0-9]+;name=[a-z]+;tags=([a-z]+(?:,[a-z]+)*);score=([0-9]+)\n")


def main():
    with open("parse-input.txt", encoding="ascii") as f:
        text = f.read()
    records = tags = total = 0
    pos = 0
    while pos < len(text):
        match = RECORD.match(text, pos)
        if match is None:
            break
        records += 1
        tags += match.group(1).count(",") + 1
        total += int(match.group(2))
        pos = match.end()
    ok = records > 0 and pos == len(text)
    print("true" if ok else "false", records, tags, total)


main()

"""The report of a suite run: the table of medians, ratios and peak memory, the cost of
return and break, the problems met, the notes the programs printed, and a summary line.
"""
from measure import NOT_AVAILABLE, OK, timer_name

# (label, program with the construct, the same program without it).
PAIRS = [
    ("return", "call-return", "call-plain"),
    ("break", "loop-break", "loop-plain"),
]
PAIR_LIMIT = 2.0


def seconds(outcome):
    return f"{outcome.median:.3f}" if outcome.status == OK else outcome.status


def ratio(numerator, denominator):
    if numerator.status != OK or denominator.status != OK or denominator.median <= 0:
        return "-"
    return f"{numerator.median / denominator.median:.2f}"


def megabytes(outcome):
    return f"{outcome.peak_kb / 1024:.1f}" if outcome.status == OK and outcome.peak_kb else "-"


TABLE = "{:<14} {:>8} {:>8} {:>8} {:>7} {:>7} {:>7} {:>7} {:>7}"


def print_table(results):
    print(TABLE.format("program", "zel s", "python s", "lua s", "zel/py", "zel/lua",
                       "zel MB", "py MB", "lua MB"))
    for name, outcomes in results.items():
        zel, python, lua = outcomes["zel"], outcomes["python"], outcomes["lua"]
        print(TABLE.format(name, seconds(zel), seconds(python), seconds(lua),
                           ratio(zel, python), ratio(zel, lua),
                           megabytes(zel), megabytes(python), megabytes(lua)))


def print_pairs(results, languages):
    rows = [(label, construct, plain) for label, construct, plain in PAIRS
            if construct in results and plain in results]
    if not rows:
        return
    print(f"\nCost of return and break: time with / time without "
          f"(the limit set for Zel is {PAIR_LIMIT:g})")
    for label, construct, plain in rows:
        cells = []
        for language in languages:
            value = ratio(results[construct][language.name], results[plain][language.name])
            flag = " over" if language.name == "zel" and value != "-" and float(
                value) > PAIR_LIMIT else ""
            cells.append(f"{language.name} {value}{flag}")
        print(f"  {label:<7} {construct + ' / ' + plain:<26} " + "   ".join(cells))


def print_remarks(results, title, pick):
    lines = [f"  {name}/{language}: {text}"
             for name, outcomes in results.items()
             for language, outcome in outcomes.items()
             for text in pick(outcome)]
    if lines:
        print(f"\n{title}")
        print("\n".join(lines))


def print_summary(results, languages):
    counts = []
    for language in languages:
        timed = sum(1 for outcomes in results.values()
                    if outcomes[language.name].status == OK)
        counts.append(f"{language.name} {timed}")
    print(f"\nPrograms run, agreeing and timed, of {len(results)}: " + ", ".join(counts))


def print_report(results, languages, runs):
    print(f"\nMedian of {runs} whole-process runs, in seconds (timed by {timer_name()}); "
          "peak resident memory in MB.")
    print("Ratios are Zel's time over the other's: below 1 Zel is faster.")
    for language in languages:
        print(f"  {language.name}: {language.version}")
    print()
    print_table(results)
    print_pairs(results, languages)
    print_remarks(results, "Problems:",
                  lambda o: [o.detail] if o.detail and o.status != NOT_AVAILABLE else [])
    print_remarks(results, "Notes:", lambda o: o.notes)
    print_summary(results, languages)

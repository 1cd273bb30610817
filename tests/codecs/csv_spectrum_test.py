"""csv-spectrum against load-csv/header/as-records: each CSV file reads to the records of its
JSON file (location_coordinates is left out: its JSON does not hold the data of its CSV).

usage: csv_spectrum_test.py ZEL CACHE-FOLDER"""
import json
import os
import sys

import oracle

SCRIPT = """
dir: to file! first system/options/args
foreach name sort read dir [
	records: load-csv/header/as-records to string! read/binary dir/:name
	print rejoin [name tab either error? records [mold records/arg1][to-json records]]
]
"""


def main():
    zel, cache = sys.argv[1], sys.argv[2]
    package = oracle.npm_package("csv-spectrum-2.0.0", cache)
    csvs = os.path.join(package, "csvs")
    names = sorted(n for n in os.listdir(csvs) if n != "location_coordinates.csv")
    out = oracle.run_zel(zel, SCRIPT, [csvs + "/"]).rstrip("\n").split("\n")
    read = dict(line.split("\t", 1) for line in out)
    faults = []
    for name in names:
        with open(os.path.join(package, "json", name[:-4] + ".json"), encoding="utf-8") as f:
            expected = json.load(f)
        try:
            got = json.loads(read[name])
        except (KeyError, ValueError):
            got = read.get(name)
        if got != expected:
            faults.append("%s: %r, expected %r" % (name, got, expected))
    print("%d files compared" % len(names))
    if faults:
        sys.exit("\n".join(faults))


main()

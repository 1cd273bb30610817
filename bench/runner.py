#!/usr/bin/env python3
"""The benchmark suite: every program of bench/programs/ under Zel, Python 3 and Lua 5.4.

Each program exists once per language (<name>.zel, .py, .lua) and prints the same result.
The programs are copied into a temporary folder, where make_inputs.py writes the input files
they read (the folder is also the current directory of every run: Zel makes a script's own
folder its current directory). measure.py runs, checks and times each program; report.py
prints the table. A program that is missing, fails, times out or disagrees is reported as
such and not timed; a language whose interpreter is absent (Zel before it is built) shows
"n/a". Times never make the runner fail: it exits 0 whenever it could run the suite at all.
"""
import argparse
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from interpreters import find_lua, find_python, find_zel
from measure import run_program
from report import print_report

BENCH = Path(__file__).resolve().parent
PROGRAMS_DIR = BENCH / "programs"

# The inputs (kinds of make_inputs.py) that programs read.
INPUTS = {"parse-text": "parse", "load-source": "load", "deflate": "deflate", "json-codec": "json"}

# (program, what it measures), in the order of the table.
PROGRAMS = [
    ("startup", "start-up to the end of a trivial script"),
    ("fib", "recursive calls"),
    ("count-loop", "counting loop with arithmetic"),
    ("call-plain", "calls without return"),
    ("call-return", "calls ending in return"),
    ("loop-plain", "loops ending on their condition"),
    ("loop-break", "loops left by break"),
    ("string-build", "string building"),
    ("block-ops", "append, insert, sort of 1M integers"),
    ("field-access", "object and map field access"),
    ("parse-text", "PARSE of 6 MB"),
    ("load-source", "load of a 1.3 MB source file"),
    ("mold-block", "mold of a large block"),
    ("nested-data", "JSON-like data built and walked"),
    ("deflate", "deflate of 50 MB vs zlib"),
    ("json-codec", "JSON of 4 MB loaded and saved"),
]


def parse_arguments():
    parser = argparse.ArgumentParser(description="Zel / Python / Lua benchmark suite")
    parser.add_argument("--runs", type=int, default=5, help="timed runs per program")
    parser.add_argument("--timeout", type=float, default=600,
                        help="seconds allowed to one run of a program")
    parser.add_argument("--zel", default="", help="the zel executable (absent: Zel is n/a)")
    # the anchor is the distribution's optimised build, not whichever python3 comes first on PATH
    parser.add_argument("--python", default="/usr/bin/python3",
                        help="the Python 3 interpreter (default: /usr/bin/python3)")
    parser.add_argument("--lua", default="lua5.4", help="the Lua 5.4 interpreter")
    parser.add_argument("--only", default="", help="comma-separated program names")
    parser.add_argument("--keep", action="store_true",
                        help="keep the folder with the programs and their inputs")
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    known = {name for name, _ in PROGRAMS}
    unknown = [n for n in args.only.split(",") if n and n not in known]
    if unknown:
        parser.error(f"unknown program(s): {', '.join(unknown)}")
    return args


def prepare_folder(folder, selected):
    """Copies the selected programs into the folder and writes the inputs they read there."""
    for name, _ in selected:
        for source in PROGRAMS_DIR.glob(name + ".*"):
            shutil.copy(source, folder / source.name)
    kinds = [INPUTS[name] for name, _ in selected if name in INPUTS]
    if kinds:
        print(f"generating inputs in {folder} ...", flush=True)
        subprocess.run([sys.executable, str(BENCH / "make_inputs.py"), str(folder)] + kinds,
                       check=True)


def main():
    args = parse_arguments()
    only = set(filter(None, args.only.split(",")))
    selected = [(n, what) for n, what in PROGRAMS if not only or n in only]
    languages = [find_zel(args.zel), find_python(args.python), find_lua(args.lua)]
    folder = Path(tempfile.mkdtemp(prefix="zel-bench-"))
    results = {}
    try:
        prepare_folder(folder, selected)
        for name, what in selected:
            print(f"running {name} ({what}) ...", flush=True)
            results[name] = run_program(name, languages, folder, args.runs, args.timeout)
    finally:
        if args.keep:
            print(f"programs and inputs kept in {folder}")
        else:
            shutil.rmtree(folder, ignore_errors=True)
    print_report(results, languages, args.runs)
    return 0


if __name__ == "__main__":
    sys.exit(main())

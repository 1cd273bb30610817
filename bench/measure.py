"""Running one benchmark program in every language: a checked run, the agreement of the
outputs, then the timed runs.

The checked run goes under GNU time (/usr/bin/time) for the peak resident memory, with a
time limit, in a process group of its own. Its output is split into compared lines
(whitespace between values normalised, since each language prints its own separators) and
notes (lines starting with "#"). The reference output is Python's, else Lua's, else Zel's;
a language that printed something else "differs". Only runs that are ok and agree are
timed: the median of several whole-process runs, by hyperfine when present, else by the
runner's own clock.
"""
import json
import os
import shlex
import shutil
import signal
import statistics
import subprocess
import time
from dataclasses import dataclass, field
from pathlib import Path

GNU_TIME = "/usr/bin/time"

OK, FAIL, TIMEOUT, DIFFERS, MISSING, NOT_AVAILABLE = (
    "ok", "fail", "timeout", "differs", "missing", "n/a")


@dataclass
class Outcome:
    status: str
    output: list = field(default_factory=list)  # compared lines, whitespace normalised
    notes: list = field(default_factory=list)  # "#" lines
    peak_kb: int = 0
    median: float = 0.0
    detail: str = ""


def first_line(text):
    lines = [line for line in text.strip().splitlines() if line.strip()]
    return lines[0] if lines else ""


def probe(command):
    """The output of a version query, or "" when the command cannot run."""
    try:
        done = subprocess.run(command, capture_output=True, text=True, timeout=30,
                              stdin=subprocess.DEVNULL)
    except (OSError, subprocess.TimeoutExpired):
        return ""
    return first_line(done.stdout or done.stderr) if done.returncode == 0 else ""


def split_output(stdout):
    compared, notes = [], []
    for raw in stdout.replace("\r", "").splitlines():
        line = " ".join(raw.split())
        if line.startswith("#"):
            notes.append(line.lstrip("# "))
        elif line:
            compared.append(line)
    return compared, notes


def read_time_report(report):
    """GNU time's -o file: the peak in kilobytes, and the line it wrote about how the command
    ended when it did not end well ("Command terminated by signal 11")."""
    try:
        lines = Path(report).read_text().splitlines()
        return int(lines[-1]), " ".join(lines[:-1])
    except (OSError, ValueError, IndexError):
        return 0, ""


def check_run(command, folder, timeout):
    """One run under GNU time: the outcome with output and peak memory, not yet timed."""
    report = folder / ".peak"
    report.unlink(missing_ok=True)
    wrapped = [GNU_TIME, "-f", "%M", "-o", str(report)] + command if os.path.exists(
        GNU_TIME) else command
    # A process group of its own, so that a run past its time is ended with everything it
    # started, not only the GNU time wrapper.
    process = subprocess.Popen(wrapped, cwd=folder, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True,
                               errors="replace", start_new_session=True)
    try:
        stdout, stderr = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        return Outcome(TIMEOUT, detail=f"no result after {timeout:g} s")
    output, notes = split_output(stdout)
    peak_kb, ending = read_time_report(report)
    outcome = Outcome(OK, output, notes, peak_kb)
    if process.returncode != 0:
        outcome.status = FAIL
        message = first_line(stderr) or first_line(stdout) or ending
        outcome.detail = f"exit status {process.returncode}: {message}"
    return outcome


def time_with_hyperfine(command, folder, runs):
    export = folder / ".hyperfine.json"
    done = subprocess.run(
        ["hyperfine", "--runs", str(runs), "--warmup", "0", "--shell=none", "--style", "none",
         "--export-json", str(export), "--", shlex.join(command)],
        cwd=folder, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise RuntimeError(first_line(done.stderr) or "hyperfine failed")
    return json.loads(export.read_text())["results"][0]["median"]


def time_with_clock(command, folder, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(command, cwd=folder, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
        if done.returncode != 0:
            raise RuntimeError(f"exit status {done.returncode} in a timed run")
    return statistics.median(times)


def measure(outcome, command, folder, runs):
    timer = time_with_hyperfine if shutil.which("hyperfine") else time_with_clock
    try:
        outcome.median = timer(command, folder, runs)
    except RuntimeError as error:
        outcome.status, outcome.detail = FAIL, str(error)


def reference_output(outcomes):
    """The output to agree with: Python's, else Lua's, else Zel's (first that ran)."""
    for name in ("python", "lua", "zel"):
        outcome = outcomes.get(name)
        if outcome and outcome.status == OK:
            return name, outcome.output
    return None, None


def shown(lines, limit=160):
    text = " / ".join(lines) or "(nothing)"
    return text if len(text) <= limit else text[:limit - 3] + "..."


def mark_disagreements(outcomes):
    source, expected = reference_output(outcomes)
    for name, outcome in outcomes.items():
        if outcome.status == OK and name != source and outcome.output != expected:
            outcome.status = DIFFERS
            outcome.detail = f"printed {shown(outcome.output)}; {source} printed {shown(expected)}"


def run_program(name, languages, folder, runs, timeout):
    outcomes = {}
    for language in languages:
        program = folder / (name + language.suffix)
        if not program.exists():
            outcomes[language.name] = Outcome(MISSING, detail=f"no {program.name}")
        elif not language.command:
            outcomes[language.name] = Outcome(NOT_AVAILABLE)
        else:
            outcomes[language.name] = check_run(language.command + [program.name], folder,
                                                timeout)
    mark_disagreements(outcomes)
    for language in languages:
        outcome = outcomes[language.name]
        if outcome.status == OK:
            measure(outcome, language.command + [name + language.suffix], folder, runs)
    return outcomes


def timer_name():
    return probe(["hyperfine", "--version"]) or "the runner's clock"

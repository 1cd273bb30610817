"""Finding the interpreters: Zel (the given executable, absent before it is built), Python 3
and Lua 5.4, each with the command that runs a program and a version line for the report.
"""
import os
import shutil
from dataclasses import dataclass

from measure import probe


@dataclass
class Language:
    name: str
    suffix: str
    command: list  # interpreter and its options; empty when the interpreter is absent
    version: str


def find_python(name):
    path = shutil.which(name)
    if not path:
        return Language("python", ".py", [], "not found")
    # The real executable, not a wrapper script, so that start-up is the interpreter's own.
    real = probe([path, "-c", "import sys; print(sys.executable)"]) or path
    version = probe([real, "--version"]) or "unknown version"
    return Language("python", ".py", [real], f"{version} ({real})")


def find_lua(name):
    path = shutil.which(name)
    version = probe([path, "-v"]) if path else ""
    if not version.startswith("Lua 5.4"):
        return Language("lua", ".lua", [], "Lua 5.4 not found")
    return Language("lua", ".lua", [path], f"{version.split('  ')[0]} ({path})")


def find_zel(path):
    if path and os.path.isfile(path) and os.access(path, os.X_OK):
        return Language("zel", ".zel", [os.path.abspath(path)], os.path.abspath(path))
    return Language("zel", ".zel", [], f"{path} not found" if path else "not built")

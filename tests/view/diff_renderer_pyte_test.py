"""The repaint diff against a real emulator: for random frame sequences, pyte's screen after
the whole diff stream equals its screen after a full rewrite of the last frame (characters,
colours and attributes of every cell)."""
import sys

import pyte

HARNESS = sys.argv[1]
SEEDS = range(400)


def show(data):
    screen = pyte.Screen(40, 10)
    stream = pyte.ByteStream(screen)
    stream.feed(data)
    return [[screen.buffer[y][x] for x in range(40)] for y in range(10)]


def main():
    import subprocess
    failures = 0
    for seed in SEEDS:
        out = subprocess.run([HARNESS, "diff-frames", str(seed)], check=True,
                             capture_output=True, text=True).stdout.split()
        diffed, full = bytes.fromhex(out[0]), bytes.fromhex(out[1])
        if show(diffed) != show(full):
            failures += 1
            print(f"seed {seed}: screens differ\n diff {diffed!r}\n full {full!r}")
    print(f"{len(SEEDS) - failures} passed, {failures} failed")
    sys.exit(1 if failures else 0)


main()

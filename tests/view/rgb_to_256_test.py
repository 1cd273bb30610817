"""The text UI's conversion of colours into the xterm 256-colour palette, checked on a grid of
colours against a nearest-palette search: the answer must be a palette entry (cube or grey) at
the least squared distance, a grey whenever a grey is among the nearest, and no colour (0) for
alpha 255. Usage: rgb_to_256_test.py <zel_harness>."""
import subprocess
import sys

LEVELS = [0, 95, 135, 175, 215, 255]
PALETTE = {16 + i: (LEVELS[i // 36], LEVELS[i // 6 % 6], LEVELS[i % 6]) for i in range(216)}
PALETTE.update({232 + i: (8 + 10 * i,) * 3 for i in range(24)})
KIND = 2 << 24


def distance(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b))


def main():
    grid = [(r, g, b) for r in range(0, 256, 3) for g in range(0, 256, 15)
            for b in range(0, 256, 17)]
    greys = [(v, v, v) for v in range(256)]
    colours = grid + greys
    lines = "".join("%d %d %d 0\n" % c for c in colours) + "0 0 0 255\n9 9 9 255\n"
    out = subprocess.run([sys.argv[1], "rgb-to-256"], input=lines, stdout=subprocess.PIPE,
                         text=True, check=True).stdout.split()
    answers = [int(a) for a in out]
    assert len(answers) == len(colours) + 2, len(answers)
    assert answers[-2:] == [0, 0], answers[-2:]
    failures = []
    for colour, answer in zip(colours, answers):
        index = answer - KIND
        best = min(distance(p, colour) for p in PALETTE.values())
        grey_best = any(distance(PALETTE[i], colour) == best for i in range(232, 256))
        if index not in PALETTE or distance(PALETTE[index], colour) != best or \
                (grey_best and index < 232):
            failures.append((colour, answer))
    fixed = dict(zip(colours, answers))
    for colour, index in (((255, 0, 0), 196), ((128, 128, 128), 244), ((0, 0, 0), 16)):
        if fixed.get(colour, KIND + index) != KIND + index:
            failures.append((colour, fixed[colour]))
    if failures:
        print("%d wrong, first: %s" % (len(failures), failures[:10]))
        return 1
    print("%d colours agree" % len(colours))
    return 0


if __name__ == "__main__":
    sys.exit(main())

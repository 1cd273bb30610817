# Calls ending in an explicit `return`.
def step(acc, i):
    return (acc + i) % 1_000_003


def main():
    acc = 0
    for i in range(1, 5_000_001):
        acc = step(acc, i)
    print(acc)


main()

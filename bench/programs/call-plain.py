# Calls whose result is the value of their last expression. A Python function always
# ends in `return`, so this is the same code as call-return.py; the pair exists for the
# interpreters where `return` is optional.
def step(acc, i):
    return (acc + i) % 1_000_003


def main():
    acc = 0
    for i in range(1, 5_000_001):
        acc = step(acc, i)
    print(acc)


main()

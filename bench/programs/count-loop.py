# Counting loop with integer arithmetic.
def main():
    acc = 0
    for i in range(1, 10_000_001):
        acc = (acc + (i * 7) % 11) % 1_000_003
    print(acc)


main()

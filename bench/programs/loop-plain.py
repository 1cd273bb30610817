# Inner loops that end on their own condition (compare with loop-break).
def main():
    acc = 0
    for i in range(1, 2_000_001):
        j = 1
        while (i + j) % 7 != 0:
            j += 1
        acc += j
    print(acc)


main()

# Inner loops left by `break` (compare with loop-plain).
def main():
    acc = 0
    for i in range(1, 2_000_001):
        j = 0
        while True:
            j += 1
            if (i + j) % 7 == 0:
                break
        acc += j
    print(acc)


main()

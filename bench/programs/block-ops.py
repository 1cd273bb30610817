# Lists of integers: append a million generated values, insert ten thousand at the head of
# another list, sort the million.
def main():
    x, y = 1, 1
    values = []
    for _ in range(1_000_000):
        x = (x * 171) % 30269
        y = (y * 172) % 30307
        values.append(x * 30307 + y)
    front = []
    for i in range(10_000):
        front.insert(0, values[i])
    values.sort()
    print(len(values), values[0], values[499_999], values[-1],
          len(front), front[0], front[-1])


main()

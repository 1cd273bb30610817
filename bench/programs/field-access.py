# Object attributes and dictionary entries read and written in a loop.
class Point:
    def __init__(self):
        self.x = 0
        self.y = 0
        self.hits = 0


def main():
    point = Point()
    counts = {"red": 0, "green": 0, "blue": 0, "black": 0, "white": 0}
    colours = ["red", "green", "blue", "black", "white"]
    for i in range(1, 2_000_001):
        point.x = (point.x + i) % 1009
        point.y = (point.y + point.x) % 1009
        point.hits += 1
        colour = colours[i % 7 % 5]
        counts[colour] += 1
    print(point.x, point.y, point.hits, counts["red"], counts["green"], counts["blue"],
          counts["black"], counts["white"])


main()

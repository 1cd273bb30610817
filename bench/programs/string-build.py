# String building: a million numbers, each followed by a comma, joined into one string.
def main():
    parts = []
    for i in range(1, 1_000_001):
        parts.append(f"{i},")
    text = "".join(parts)
    print(len(text), text[-12:])


main()

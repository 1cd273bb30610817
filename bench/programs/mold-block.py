# Serialising a large nested list to source text with repr, five times.
# The printed size leaves out the separators between values, which differ by language
# (", " here), so that every language prints the same number.
def main():
    values = [[i, f"s{i}", (i * 7) % 1000] for i in range(1, 100_001)]
    for _ in range(5):
        text = repr(values)
    separators = 3 * len(values) - 1
    print(len(values), len(text) - 2 * separators)


main()

# Loading a large source file: a nested literal of lists, strings and integers, read with
# ast.literal_eval, then walked to count what it holds.
import ast


def main():
    with open("load-input.py", encoding="ascii") as f:
        data = ast.literal_eval(f.read())
    counts = {"lists": 0, "ints": 0, "strings": 0, "chars": 0, "total": 0}

    def walk(value):
        if isinstance(value, list):
            counts["lists"] += 1
            for item in value:
                walk(item)
        elif isinstance(value, int):
            counts["ints"] += 1
            counts["total"] = (counts["total"] + value) % 1_000_000
        elif isinstance(value, str):
            counts["strings"] += 1
            counts["chars"] += len(value)

    walk(data)
    print(counts["lists"], counts["ints"], counts["strings"], counts["chars"], counts["total"])


main()

# JSON-like data: a list of dictionaries holding strings, integers, lists and a nested
# dictionary, built and then walked to count what it holds.
def main():
    records = []
    for i in range(1, 100_001):
        records.append({
            "id": i,
            "name": f"user{i}",
            "scores": [i % 10, i % 7, i % 3],
            "tags": [f"t{i % 5}", f"g{i % 11}"],
            "address": {"city": "Springfield", "zip": i % 100_000},
        })
    counts = {"maps": 0, "lists": 0, "ints": 0, "strings": 0, "chars": 0, "total": 0}

    def walk(value):
        if isinstance(value, dict):
            counts["maps"] += 1
            for item in value.values():
                walk(item)
        elif isinstance(value, list):
            counts["lists"] += 1
            for item in value:
                walk(item)
        elif isinstance(value, int):
            counts["ints"] += 1
            counts["total"] = (counts["total"] + value) % 1_000_000
        elif isinstance(value, str):
            counts["strings"] += 1
            counts["chars"] += len(value)

    walk(records)
    print(counts["maps"], counts["lists"], counts["ints"], counts["strings"], counts["chars"],
          counts["total"])


main()

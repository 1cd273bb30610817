# JSON of a few MB loaded with the json module, walked, and saved compact.
import json


def main():
    with open("json-input.json", encoding="utf-8") as f:
        data = json.load(f)
    count = 0

    def walk(value):
        nonlocal count
        count += 1
        if isinstance(value, list):
            for item in value:
                walk(item)
        elif isinstance(value, dict):
            for item in value.values():
                walk(item)

    walk(data)
    with open("json-output.json", "w", encoding="utf-8") as f:
        json.dump(data, f, separators=(",", ":"), ensure_ascii=False)
    with open("json-output.json", encoding="utf-8") as f:
        print(count, len(f.read()))


main()

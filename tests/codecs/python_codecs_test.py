"""load-json/to-json, load-csv/to-csv and decode-url against Python's json, csv and
urllib.parse on data generated with a fixed seed: each side reads what the other writes back
to the same data, /pretty "  " writes what json.dumps(indent=2, ensure_ascii=False) writes on
float-free data, and decode-url splits URLs as urlsplit and unquote do.

usage: python_codecs_test.py ZEL"""
import csv
import io
import json
import os
import random
import re
import sys
import tempfile
import urllib.parse

import oracle

rng = random.Random(20261214)

# Characters strings are drawn from: the JSON and CSV specials, controls, Latin-1, the BMP
# and beyond it.
SPECIALS = ' "\\/,;\n\r\t\b\f\x00\x1f\x7f'
ALPHABET = "abcXYZ019-_." + SPECIALS + "é\u00a0ß\u4e2d\u20ac\U0001f600\U00010348"


def text(alphabet=ALPHABET, most=8):
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(0, most)))


def json_value(depth, floats):
    kinds = ["int", "str", "bool", "null"] + (["float"] if floats else [])
    if depth < 4:
        kinds += ["list", "dict"] * 2
    kind = rng.choice(kinds)
    if kind == "int":
        return rng.randint(-2**31, 2**31 - 1)
    if kind == "float":
        return rng.choice([rng.uniform(-1e6, 1e6), rng.uniform(-1, 1) * 10 ** rng.randint(-300, 300),
                           0.1 + 0.2, -0.0, 5e-324])
    if kind == "str":
        return text()
    if kind == "bool":
        return rng.random() < 0.5
    if kind == "null":
        return None
    if kind == "list":
        return [json_value(depth + 1, floats) for _ in range(rng.randint(0, 4))]
    return {text(most=5): json_value(depth + 1, floats) for _ in range(rng.randint(0, 4))}


def same(a, b):
    """Equal data, numbers compared as floats (a Zel integer beyond 32 bits is a float)."""
    if isinstance(a, bool) or isinstance(b, bool) or a is None or b is None:
        return a == b and type(a) == type(b)
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return float(a) == float(b)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        return list(a) == list(b) and all(same(a[k], b[k]) for k in a)
    return a == b


def upper_hex_escapes(text):
    """Python writes the hex digits of \\u escapes in lower case, Zel in upper case."""
    return re.sub(r"\\(u[0-9a-f]{4}|.)", lambda m: "\\" + (
        "u" + m.group(1)[1:].upper() if len(m.group(1)) == 5 else m.group(1)), text)


JSON_SCRIPT = oracle.READ_TEXT + """
dir: to file! first system/options/args
foreach name sort read dir [
	data: load-json read-text dir/:name
	if error? data [print [name "error" data/arg1] continue]
	write rejoin [dir name %.compact] to-json data
	write rejoin [dir name %.ascii] to-json/ascii data
	write rejoin [dir name %.pretty] to-json/pretty data "  "
]
"""


def check_json(zel, faults):
    with tempfile.TemporaryDirectory() as folder:
        cases = {}
        for i in range(120):
            floats = i % 3 != 0
            data = json_value(0, floats)
            cases["%03d.json" % i] = (data, floats)
            dumped = json.dumps(data, ensure_ascii=i % 2 == 0, indent=rng.choice([None, 1, "\t"]))
            oracle.zel_string_file(folder, "%03d.json" % i, dumped)
        out = oracle.run_zel(zel, JSON_SCRIPT, [folder + "/"])
        if out:
            faults.append("load-json refused Python's output:\n" + out)
        compared = 0
        for name, (data, floats) in cases.items():
            for kind in ("compact", "ascii", "pretty"):
                path = os.path.join(folder, name + "." + kind)
                with open(path, "rb") as f:
                    written = f.read().decode("utf-8", "surrogatepass")
                if kind == "ascii" and not written.isascii():
                    faults.append("%s: /ascii wrote non-ASCII text" % name)
                if not same(json.loads(written), data):
                    faults.append("%s: %s output %r reads back as other data than %r"
                                  % (name, kind, written, data))
                if kind == "pretty" and not floats:
                    compared += 1
                    python = upper_hex_escapes(json.dumps(data, indent=2, ensure_ascii=False))
                    if written != python:
                        faults.append("%s: /pretty wrote %r, Python %r" % (name, written, python))
    print("JSON: 120 documents, %d pretty texts compared" % compared)


CSV_SCRIPT = """
dir: to file! first system/options/args
foreach name sort read dir [
	rows: load-csv to string! read/binary dir/:name
	either error? rows [print [name "error" rows/arg1]][
		write/binary rejoin [dir name %.zel] to binary! to-csv rows
		write/binary rejoin [dir name %.json] to binary! to-json rows
	]
]
"""


def check_csv(zel, faults):
    alphabet = "abc xyz,\"'\r\n;é\u4e2d\U0001f600\t"
    with tempfile.TemporaryDirectory() as folder:
        cases = {}
        for i in range(100):
            width = rng.randint(2, 5)
            # Python's writer quotes CR only when its line terminator holds one.
            end = rng.choice(["\r\n", "\n"])
            chars = alphabet if end == "\r\n" else alphabet.replace("\r", "")
            rows = [[text(chars, 6) for _ in range(width)] for _ in range(rng.randint(1, 6))]
            name = "%03d.csv" % i
            cases[name] = rows
            buffer = io.StringIO(newline="")
            csv.writer(buffer, lineterminator=end).writerows(rows)
            oracle.zel_string_file(folder, name, buffer.getvalue())
        out = oracle.run_zel(zel, CSV_SCRIPT, [folder + "/"])
        if out:
            faults.append("load-csv refused Python's output:\n" + out)
        for name, rows in cases.items():
            if not os.path.exists(os.path.join(folder, name + ".json")):
                continue  # refused, reported above
            with open(os.path.join(folder, name + ".json"), encoding="utf-8") as f:
                if json.load(f) != rows:
                    faults.append("%s: load-csv read other rows than %r" % (name, rows))
            with open(os.path.join(folder, name + ".zel"), encoding="utf-8", newline="") as f:
                back = list(csv.reader(f))
            if back != rows:
                faults.append("%s: Python reads to-csv's output as %r, not %r" % (name, back, rows))
    print("CSV: 100 tables")


URL_SCRIPT = """
foreach line read/lines to file! first system/options/args [
	u: decode-url line
	print either u [
		to-json reduce [
			u/scheme u/user-info u/host u/port
			if u/path [rejoin [either u/path = %./ [""][u/path] any [u/target ""]]]
			u/query u/fragment
			(encode-url u) = to url! dehex line
		]
	]["none"]
]
"""


def check_urls(zel, faults):
    unreserved = "abcXYZ019-._~"
    sub_delims = "!$&'()*+,;="
    raw = unreserved + sub_delims + ":@ %é/?#[]"
    # Any bracketed text is an IP literal to the parser, so hosts hold no brackets.
    host_chars = raw.replace("[", "").replace("]", "")
    urls = []
    for _ in range(200):
        scheme = rng.choice(["http", "https", "ftp", "x-y.z+w"])
        parts = [scheme, ":"]
        has_host = rng.random() < 0.8
        if has_host:
            parts.append("//")
            if rng.random() < 0.3:
                parts += [urllib.parse.quote(text(raw, 5), safe=unreserved + sub_delims + ":"), "@"]
            parts.append(urllib.parse.quote(text(host_chars, 6), safe=unreserved + sub_delims))
            if rng.random() < 0.3:
                parts += [":", str(rng.randint(0, 99999))]
        # split-path takes a last segment "." or ".." for a folder: none is made.
        segments = [urllib.parse.quote(text(raw, 5), safe=unreserved + sub_delims + ":@")
                    for _ in range(rng.randint(0, 3))]
        segments = [x for x in segments if x not in (".", "..")]
        if segments and (has_host or rng.random() < 0.5):
            parts.append("/" + "/".join(segments))
        elif segments and segments[0]:
            parts.append("/".join(segments))
        for mark in "?#":
            if rng.random() < 0.4:
                parts += [mark, urllib.parse.quote(text(raw, 6), safe=unreserved + sub_delims + ":@/?")]
        urls.append("".join(parts))
    urls += ["http://h:123456/", "http://h/%zz", "no-scheme", "1a:b", "http://h/a b"]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "urls.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(urls) + "\n")
        out = oracle.run_zel(zel, URL_SCRIPT, [path]).rstrip("\n").split("\n")
    rejected = 0
    for url, line in zip(urls, out):
        if line == "none":
            rejected += 1
            continue
        s = urllib.parse.urlsplit(url)
        before_fragment = url.partition("#")[0]
        userinfo, at, hostport = s.netloc.rpartition("@")
        host, colon, port = hostport.rpartition(":") if ":" in hostport else (hostport, "", "")
        opt = lambda present, value: urllib.parse.unquote(value) if present else None
        expected = [
            s.scheme, opt(at, userinfo), opt(url[len(s.scheme) + 1:].startswith("//"), host),
            int(port) if colon else None, urllib.parse.unquote(s.path) if s.path else None,
            opt("?" in before_fragment, s.query), opt("#" in url, s.fragment), True,
        ]
        if json.loads(line) != expected:
            faults.append("%s: decode-url gives %s, Python %s" % (url, line, expected))
    if rejected != 5:
        faults.append("decode-url refused %d URLs, not the 5 invalid ones" % rejected)
    print("URLs: %d" % len(urls))


def main():
    zel = sys.argv[1]
    faults = []
    check_json(zel, faults)
    check_csv(zel, faults)
    check_urls(zel, faults)
    if faults:
        sys.exit("\n".join(faults[:40]))


main()

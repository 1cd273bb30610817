"""The download cache against Python's http.server: copies are written on the first read and
used with the server stopped, /update fetches again, answers other than 200 are returned but
never kept, load-thru decodes a copy with the codec the MIME type chose the first time, and
the cache's folders and files are open to their owner only.

usage: thru_cache_test.py ZEL"""
import os
import stat
import sys
import tempfile

import servers

FIRST = "one\r\n"
SECOND = "two\n"


def write(folder, name, text):
    with open(os.path.join(folder, name), "w", encoding="utf-8", newline="") as f:
        f.write(text)


def modes(folder):
    """The modes of the cache's folders and files, and any file left half-written."""
    bad = []
    for root, dirs, files in os.walk(folder):
        for d in dirs:
            mode = stat.S_IMODE(os.stat(os.path.join(root, d)).st_mode)
            if mode != 0o700:
                bad.append("folder %s is %o" % (d, mode))
        for f in files:
            mode = stat.S_IMODE(os.stat(os.path.join(root, f)).st_mode)
            if mode != 0o600 or f.startswith(".part"):
                bad.append("file %s is %o" % (f, mode))
    return bad


def main(zel):
    bad = 0
    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as site:
        write(site, "a.txt", FIRST)
        write(site, "data.json", '{"k": [1, 2.5, "x"]}')
        write(site, "script.txt", "1 + 2")
        cache = os.path.join(home, ".zel", "cache")
        with servers.file_server(site) as port:
            base = "http://127.0.0.1:%d/" % port
            first = servers.SHOW + """
show [exists-thru? system/options/cache]
show [exists? append copy system/options/cache %cache/]
show [path-thru http://example.com/]
show [reduce [read-thru {b}a.txt exists-thru? {b}a.txt]]
show [read-thru {b}missing]
show [exists-thru? {b}missing]
show [load-thru {b}missing]
show [exists-thru? {b}missing]
show [load-thru {b}data.json]
show [do-thru {b}script.txt]
""".format(b=base)
            got = servers.run_zel(zel, home, first)
            # A copy on the server changed: only /update sees it.
            write(site, "a.txt", SECOND)
            second = servers.SHOW + """
show [read-thru {b}a.txt]
show [read-thru/update {b}a.txt]
show [read-thru {b}a.txt]
""".format(b=base)
            got += servers.run_zel(zel, home, second)
        bad += len(modes(cache))
        for line in modes(cache):
            print(line)
        offline = servers.SHOW + """
show [read-thru {b}a.txt]
show [read-thru/binary {b}a.txt]
show [load-thru {b}data.json]
show [do-thru {b}script.txt]
show [read-thru/update {b}a.txt]
""".format(b=base)
        got += servers.run_zel(zel, home, offline)
    json = '#[k: [1 2.5 "x"]]'
    expected = [
        "true",
        "false",
        "%" + cache + "/A6/A6BF1757FFF057F266B697DF9CF176FD",
        '["one^/" true]',
        '{<!DOCTYPE HTML>',
    ]
    # Only the start of the 404 page is compared.
    if len(got) > 4:
        got[4] = got[4][:len(expected[4])]
    expected += [
        "false",
        "none",
        "false",
        json,
        "3",
        '"one^/"',
        '"two^/"',
        '"two^/"',
        '"two^/"',
        "#{74776F0A}",
        json,
        "3",
        "error no-connect connection refused",
    ]
    return bad + servers.check("thru", got, expected)


if __name__ == "__main__":
    sys.exit(1 if main(sys.argv[1]) else 0)

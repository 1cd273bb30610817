"""read on http and https URLs against outside servers on loopback: Python's http.server gives a
served file's text, bytes and [status headers body]; openssl s_server, whose certificate nobody
trusts, a refused port and a redirect loop each raise no-connect naming their reason.

usage: http_servers_test.py ZEL"""
import os
import sys
import tempfile

import servers

TEXT = b"\xef\xbb\xbfline one\r\nline two\r\ncaf\xc3\xa9\n"
BYTES = bytes(range(256))


def main(zel):
    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as site:
        with open(os.path.join(site, "text.txt"), "wb") as f:
            f.write(TEXT)
        with open(os.path.join(site, "bytes.bin"), "wb") as f:
            f.write(BYTES)
        refused = servers.free_port()
        with servers.file_server(site) as web, servers.tls_server(home) as tls, \
                servers.redirect_loop_server() as loop:
            base = "http://127.0.0.1:%d/" % web
            script = servers.SHOW + """
show [read {base}text.txt]
show [read/binary {base}bytes.bin]
show [i: read/info {base}text.txt reduce [first i map? second i select second i 'Content-Length third i]]
show [first read/info {base}nothing-here]
show [read https://127.0.0.1:{tls}/]
show [read http://127.0.0.1:{refused}/]
show [read http://127.0.0.1:{loop}/again]
""".format(base=base, tls=tls, refused=refused, loop=loop)
            got = servers.run_zel(zel, home, script)
    text = '{line one^/line two^/caf\u00e9^/}'
    expected = [
        text,
        "#{" + BYTES.hex().upper() + "}",
        '[200 true "%d" %s]' % (len(TEXT), text),
        "404",
        "error no-connect certificate not trusted",
        "error no-connect connection refused",
        "error no-connect too many redirects",
    ]
    return servers.check("http", got, expected)


if __name__ == "__main__":
    sys.exit(1 if main(sys.argv[1]) else 0)

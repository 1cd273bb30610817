"""Real servers on loopback for the network tests, each started on a free port and stopped by
the test: Python's http.server over a folder, openssl s_server with a self-signed certificate,
and a server whose every answer redirects to itself. Also a runner of Zel scripts in a given
home, so that several runs can share one download cache."""
import contextlib
import http.server
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_listening(port, process=None, seconds=15):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if process is not None and process.poll() is not None:
            sys.exit("server ended at once with status %d" % process.returncode)
        with contextlib.suppress(OSError), socket.create_connection(("127.0.0.1", port), 0.2):
            return
        time.sleep(0.05)
    sys.exit("no server listening on port %d" % port)


@contextlib.contextmanager
def running(argv, port):
    """Runs a server process listening on port; stops it on leaving."""
    process = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_listening(port, process)
        yield port
    finally:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def file_server(folder):
    """python3 -m http.server over folder; yields its port."""
    port = free_port()
    return running([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1",
                    "--directory", folder], port)


@contextlib.contextmanager
def tls_server(folder):
    """openssl s_server answering HTTP with a certificate made now by openssl req -x509 (so
    trusted by nobody); yields its port."""
    key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "1", "-subj", "/CN=127.0.0.1"], check=True, capture_output=True)
    port = free_port()
    with running(["openssl", "s_server", "-accept", "127.0.0.1:%d" % port, "-cert", cert,
                  "-key", key, "-www", "-quiet"], port):
        yield port


class _Loop(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(302)
        self.send_header("Location", self.path)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def redirect_loop_server():
    """A server whose every answer redirects to the same path; yields its port."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _Loop)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


def run_zel(zel, home, script, timeout=120):
    """Runs the Zel source `script` with HOME and APPDATA set to home; returns its output lines.
    A crash, a hang or a non-zero status fails the test."""
    fd, path = tempfile.mkstemp(suffix=".zel", dir=home)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write("Zel []\n" + script)
    env = dict(os.environ, HOME=home, APPDATA=home)
    try:
        done = subprocess.run([zel, path], capture_output=True, env=env, timeout=timeout)
    except subprocess.TimeoutExpired:
        sys.exit("zel did not finish within %d s" % timeout)
    finally:
        os.unlink(path)
    out = done.stdout.decode("utf-8", "replace")
    if done.returncode != 0:
        sys.exit("zel ended with status %d\n%s%s" % (
            done.returncode, out[-3000:], done.stderr.decode("utf-8", "replace")[-3000:]))
    return out.splitlines()


# Zel helper every script gets: `show code` prints the value molded on one line, or the error's
# id and, for no-connect, its reason.
SHOW = """show: func [code /local r] [
    print either error? set/any 'r try code [
        either r/id = 'no-connect [["error" r/id r/arg2]] [["error" r/id]]
    ] [mold/flat :r]
]
"""


def check(label, got, expected):
    """Compares output lines with expected ones; returns the number of differences."""
    bad = 0
    for i, want in enumerate(expected):
        have = got[i] if i < len(got) else "<missing>"
        if have != want:
            print("%s %d: got %r, expected %r" % (label, i + 1, have, want))
            bad += 1
    if len(got) > len(expected):
        print("%s: extra output %r" % (label, got[len(expected):]))
        bad += 1
    return bad

"""The clipboard against the real xclip on a private X display (Xvfb, started and stopped here):
what zel writes reads back through xclip -o (text, file:// URIs), what xclip puts reads in zel
as string! (CR LF as LF) and image!, TARGETS offers image/png after zel writes an image, and a
clipboard tool that never ends gives false within the bound. Without the png codec in the
build, an image on the clipboard reads as none.

usage: clipboard_xvfb_test.py ZEL"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "net"))
import servers  # noqa: E402  (run_zel, check)

TOOL_BOUND = 3 * 2 + 2  # seconds: the tool's limit, twice over, and start-up


def png_2x1():
    """A 2x1 RGBA PNG: one red pixel, one blue one."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"\x00" + bytes([255, 0, 0, 255, 0, 0, 255, 255])
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 1, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def start_xvfb():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0",
                             "64x64x24"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        xvfb.kill()
        sys.exit("Xvfb did not start")
    return xvfb, ":" + number


def xclip(env, *args, data=None):
    """Runs xclip on the clipboard; its output when reading. When copying, xclip stays behind
    to serve the selection, so it gets no pipe to hold open."""
    out = subprocess.PIPE if data is None else subprocess.DEVNULL
    done = subprocess.run(["xclip", "-selection", "clipboard", *args], input=data, env=env,
                          stdout=out, stderr=subprocess.DEVNULL, timeout=10)
    return done.stdout


def settled(env, expected, *args):
    """Reads the clipboard through xclip until it gives what was just put there: the tool that
    copies returns before its served copy owns the selection, so a loaded machine can read the
    previous owner for a moment. The last reading is returned, for the check to report."""
    deadline = time.monotonic() + 5
    while True:
        got = xclip(env, *args, "-o")
        if got == expected or time.monotonic() > deadline:
            return got
        time.sleep(0.05)


def main(zel):
    for tool in ("Xvfb", "xclip"):
        if shutil.which(tool) is None:
            sys.exit("%s is missing: tools/deps.sh installs it" % tool)
    xvfb, display = start_xvfb()
    bad = 0
    try:
        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ, DISPLAY=display)
            env.pop("WAYLAND_DISPLAY", None)
            os.environ.update(DISPLAY=display)
            os.environ.pop("WAYLAND_DISPLAY", None)

            def run(script):
                return servers.run_zel(zel, home, servers.SHOW + script)

            bad += servers.check("text out", run('print write-clipboard "caf\u00e9^/x"'),
                                 ["true"])
            text = "caf\u00e9\nx"
            bad += servers.check("text via xclip", [settled(env, text.encode()).decode()], [text])

            bad += servers.check("files out", run('print write-clipboard [%/tmp/a%20b %/c]'),
                                 ["true"])
            uris = b"file:///tmp/a%20b\r\nfile:///c\r\n"
            bad += servers.check("files via xclip", [settled(env, uris, "-t", "text/uri-list")],
                                 [uris])

            xclip(env, "-i", data=b"a\r\nb")
            settled(env, b"a\r\nb")
            bad += servers.check("text in", run("probe read-clipboard"), ['"a^/b"'])

            xclip(env, "-t", "image/png", "-i", data=png_2x1())
            settled(env, png_2x1(), "-t", "image/png")
            bad += servers.check("image in", run(
                "img: read-clipboard print mold/flat either image? img "
                "[reduce [type? img img/size pick img 1 pick img 2]] [img]"),
                ["[image! 2x1 255.0.0.0 0.0.255.0]"])

            broken = b"\x89PNG\r\n\x1a\n broken"
            xclip(env, "-t", "image/png", "-i", data=broken)
            settled(env, broken, "-t", "image/png")
            bad += servers.check("broken image in", run("show [read-clipboard]"),
                                 ["error bad-media"])

            bad += servers.check("image out", run(
                "print write-clipboard make image! [1x1 #{00FF00}]"), ["true"])
            deadline = time.monotonic() + 5
            targets = []
            while "image/png" not in targets and time.monotonic() < deadline:
                targets = xclip(env, "-t", "TARGETS", "-o").decode().split()
                time.sleep(0.05)
            if "image/png" not in targets:
                print("TARGETS after an image was written: %r" % targets)
                bad += 1

            stalled = os.path.join(home, "bin")
            os.mkdir(stalled)
            with open(os.path.join(stalled, "xclip"), "w") as f:
                f.write("#!/bin/sh\nexec sleep 60\n")
            os.chmod(os.path.join(stalled, "xclip"), 0o755)
            path = os.environ["PATH"]
            os.environ["PATH"] = stalled + os.pathsep + path
            start = time.monotonic()
            try:
                bad += servers.check("stalled tool", run("probe read-clipboard"), ["false"])
            finally:
                os.environ["PATH"] = path
            spent = time.monotonic() - start
            if spent > TOOL_BOUND:
                print("a stalled tool held zel for %.1f s" % spent)
                bad += 1
    finally:
        xvfb.terminate()
        xvfb.wait(10)
    return bad


if __name__ == "__main__":
    sys.exit(1 if main(sys.argv[1]) else 0)

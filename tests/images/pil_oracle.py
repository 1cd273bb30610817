#!/usr/bin/python3
"""Image codecs against PIL, the independent reference.

Makes fixtures of every kind the decoders take (with PIL where it writes them, by hand where it
cannot: interlaced and 16-bit PNG, RLE and top-down BMP, oversized headers), has zel decode them
and save a pattern image in each format (tests/images/oracle.zel), then checks that zel decoded
PIL's pixels, that PIL decodes zel's files to zel's pixels, and that zel reads its own files
back. Damaged and oversized files must give bad-media.

Usage: pil_oracle.py path/to/zel
"""
import io
import os
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
JPEG_TOLERANCE = 3          # PIL and zel share the JPEG library: nearly exact
JPEG_PATTERN_MEAN_ERROR = 4  # our quality-90 files against the smooth pattern


def pil_bytes(image, fmt, **options):
    out = io.BytesIO()
    image.save(out, fmt, **options)
    return out.getvalue()


def rgba_of(data):
    return list(Image.open(io.BytesIO(data)).convert("RGBA").getdata())


def gradient(mode, size=(19, 13), alpha=True):
    w, h = size
    im = Image.new("RGBA", size)
    im.putdata([(x * 255 // (w - 1), y * 255 // (h - 1), (x * 13 + y * 7) % 256,
                 (x * 29 + y * 11) % 256 if alpha else 255)
                for y in range(h) for x in range(w)])
    return im if mode == "RGBA" else im.convert(mode)


def palette_image(size=(21, 17), colours=40):
    w, h = size
    im = Image.new("P", size)
    im.putpalette([v for i in range(256) for v in (i * 5 % 256, i * 11 % 256, i * 17 % 256)])
    im.putdata([(x * 3 + y * 5) % colours for y in range(h) for x in range(w)])
    return im


# --- PNG written by hand: interlaced and 16-bit ------------------------------------------------

def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


def raw_png(width, height, colour_type, depth, pixels, channels, interlace=False):
    """pixels: rows of per-pixel sample tuples."""
    size = depth // 8

    def row_bytes(samples):
        return b"".join(v.to_bytes(size, "big") for px in samples for v in px)

    data = b""
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        for y in range(y0, height, dy):
            samples = [pixels[y][x] for x in range(x0, width, dx)]
            if samples:
                data += b"\0" + row_bytes(samples)
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlace else 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(data)) +
            png_chunk(b"IEND", b""))


def png_fixtures():
    yield "png-rgb.png", pil_bytes(gradient("RGB"), "PNG")
    yield "png-rgba.png", pil_bytes(gradient("RGBA"), "PNG")
    yield "png-grey.png", pil_bytes(gradient("L"), "PNG")
    yield "png-grey-alpha.png", pil_bytes(gradient("LA"), "PNG")
    yield "png-palette-trns.png", pil_bytes(palette_image(), "PNG", transparency=bytes(range(0, 256)))
    yield "png-1bit.png", pil_bytes(gradient("1"), "PNG")
    w, h = 11, 9
    rgba16 = [[(x * 6000, y * 7000, 40000, 65535 - x * 5000) for x in range(w)] for y in range(h)]
    data = raw_png(w, h, 6, 16, rgba16, 4)
    expected = [tuple(v >> 8 for v in px) for row in rgba16 for px in row]
    yield "png-16bit-rgba.png", data, expected
    grey16 = [[((x * 7 + y * 3) * 697,) for x in range(w)] for y in range(h)]
    yield "png-16bit-grey.png", raw_png(w, h, 0, 16, grey16, 1), [
        (px[0] >> 8,) * 3 + (255,) for row in grey16 for px in row]
    rgb = [[(x * 20, y * 25, (x + y) * 9) for x in range(w)] for y in range(h)]
    yield "png-interlaced.png", raw_png(w, h, 2, 8, rgb, 3, interlace=True), [
        px + (255,) for row in rgb for px in row]


def jpeg_fixtures():
    yield "jpeg-baseline.jpg", pil_bytes(gradient("RGB"), "JPEG", quality=95)
    yield "jpeg-progressive.jpg", pil_bytes(gradient("RGB", (40, 33)), "JPEG", progressive=True)
    yield "jpeg-grey.jpg", pil_bytes(gradient("L"), "JPEG")
    yield "jpeg-cmyk.jpg", pil_bytes(gradient("RGB").convert("CMYK"), "JPEG")


# --- BMP written by hand: RLE, top-down, 16-bit masks ---------------------------------------

def bmp_file(width, height, bits, compression, pixel_data, palette=b"", masks=b"", colours=0):
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixel_data),
                         2835, 2835, colours, 0)
    offset = 14 + len(header) + len(masks) + len(palette)
    return (b"BM" + struct.pack("<IHHI", offset + len(pixel_data), 0, 0, offset) + header +
            masks + palette + pixel_data)


def bmp_fixtures():
    yield "bmp-24.bmp", pil_bytes(gradient("RGB"), "BMP")
    yield "bmp-8.bmp", pil_bytes(palette_image(), "BMP")
    yield "bmp-1.bmp", pil_bytes(gradient("1"), "BMP")
    yield "bmp-32-plain.bmp", pil_bytes(gradient("RGBA"), "BMP")  # 32-bit plain: opaque
    palette = b"".join(struct.pack("<BBBB", i * 15, 255 - i * 15, i * 7, 0) for i in range(16))
    colour = [(i * 7, 255 - i * 15, i * 15) for i in range(16)]
    # RLE8 and RLE4: 6x3, bottom row first; runs, an absolute group and a delta.
    rle8 = bytes([3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 6, 5, 0, 0, 0, 2, 1, 0, 2, 7, 0, 0, 0, 1])
    rows = [[1, 1, 1, 2, 3, 4], [5] * 6, [0, 7, 7, 0, 0, 0]]  # bottom-up; delta skips (0)
    image = [px for row in reversed(rows) for px in row]
    yield ("bmp-rle8.bmp", bmp_file(6, 3, 8, 1, rle8, palette, colours=16),
           [colour[i] + (255,) for i in image])
    rle4 = bytes([3, 0x12, 0, 3, 0x23, 0x40, 0, 0, 6, 0x55, 0, 0, 0, 1])
    rows4 = [[1, 2, 1, 2, 3, 4], [5] * 6]
    image4 = [px for row in reversed(rows4) for px in row]
    yield ("bmp-rle4.bmp", bmp_file(6, 2, 4, 2, rle4, palette, colours=16),
           [colour[i] + (255,) for i in image4])
    # Top-down 24-bit: negative height, first row on top.
    w, h = 5, 3
    pix = [[(x * 50, y * 80, 200) for x in range(w)] for y in range(h)]
    stride = (w * 3 + 3) // 4 * 4
    data = b"".join(b"".join(bytes((b, g, r)) for r, g, b in row).ljust(stride, b"\0") for row in pix)
    yield "bmp-top-down.bmp", bmp_file(w, -h, 24, 0, data), [px + (255,) for row in pix for px in row]
    # 16-bit 565 with masks.
    values = [[(x * 31 // (w - 1), y * 63 // (h - 1), 31 - x * 7) for x in range(w)] for y in range(h)]
    stride16 = (w * 2 + 3) // 4 * 4
    data16 = b"".join(b"".join(struct.pack("<H", (r << 11) | (g << 5) | b) for r, g, b in row)
                      .ljust(stride16, b"\0") for row in reversed(values))
    yield ("bmp-565.bmp", bmp_file(w, h, 16, 3, data16, masks=struct.pack("<III", 0xF800, 0x07E0, 0x1F)),
           [(r * 255 // 31, g * 255 // 63, b * 255 // 31, 255) for row in values for r, g, b in row])


def gif_fixtures():
    yield "gif-palette.gif", pil_bytes(palette_image(), "GIF")
    yield "gif-interlaced.gif", pil_bytes(palette_image((30, 29)), "GIF", interlace=True)
    yield "gif-transparent.gif", pil_bytes(palette_image(), "GIF", transparency=3)
    frames = [palette_image(), palette_image(colours=7)]
    anim = io.BytesIO()
    frames[0].save(anim, "GIF", save_all=True, append_images=frames[1:])
    yield "gif-animated.gif", anim.getvalue(), rgba_of(pil_bytes(frames[0], "GIF"))
    yield ("gif-uncovered.gif",) + uncovered_gif()


def lzw_codes(codes, width=3):
    """Packs LZW codes of one width, least significant bit first, into GIF sub-blocks."""
    bits = sum(c << (i * width) for i, c in enumerate(codes))
    data = bits.to_bytes((len(codes) * width + 7) // 8, "little")
    return bytes([len(data)]) + data + b"\0"


def uncovered_gif():
    """A 4x3 screen whose only frame covers 2x1 pixels at (1, 1): the rest is transparent."""
    palette = bytes([10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120])
    screen = b"GIF87a" + struct.pack("<HHBBB", 4, 3, 0x81, 0, 0) + palette
    frame = b"," + struct.pack("<HHHHB", 1, 1, 2, 1, 0) + b"\x02" + lzw_codes([4, 1, 2, 5])
    expected = [(0, 0, 0, 0)] * 12
    expected[5] = (40, 50, 60, 255)
    expected[6] = (70, 80, 90, 255)
    return screen + frame + b";", expected


def tiff_fixtures():
    yield "tiff-rgb.tif", pil_bytes(gradient("RGB"), "TIFF")
    yield "tiff-rgba-lzw.tif", pil_bytes(gradient("RGBA"), "TIFF", compression="tiff_lzw")
    yield "tiff-grey-deflate.tif", pil_bytes(gradient("L"), "TIFF", compression="tiff_adobe_deflate")
    yield "tiff-palette.tif", pil_bytes(palette_image(), "TIFF")
    yield "tiff-cmyk.tif", pil_bytes(gradient("RGB").convert("CMYK"), "TIFF")
    pages = io.BytesIO()
    gradient("RGB").save(pages, "TIFF", save_all=True, append_images=[gradient("L")])
    yield "tiff-pages.tif", pages.getvalue(), rgba_of(pil_bytes(gradient("RGB"), "TIFF"))
    # Associated (premultiplied) alpha, written by hand from PIL's unassociated file.
    w, h = 7, 5
    straight = [(x * 40, y * 60, 90, 50 + x * 20 + y) for y in range(h) for x in range(w)]
    pre = [tuple(c * a // 255 for c in (r, g, b)) + (a,) for r, g, b, a in straight]
    yield "tiff-associated.tif", tiff_file(w, h, [bytes(px) for px in pre], assoc=True), [
        tuple(min(255, c * 255 // px[3]) for c in px[:3]) + (px[3],) for px in pre]


def tiff_file(width, height, pixels, assoc=False, claimed=None):
    """A little-endian RGBA strip TIFF; `claimed` overrides the size written in the header."""
    data = b"".join(pixels)
    w, h = claimed or (width, height)
    entries = [(256, 4, 1, w), (257, 4, 1, h), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 2),
               (273, 4, 1, 0), (277, 3, 1, 4), (278, 4, 1, h), (279, 4, 1, len(data)),
               (284, 3, 1, 1), (338, 3, 1, 1 if assoc else 2)]
    ifd_size = 2 + 12 * len(entries) + 4
    data_at = 8 + ifd_size
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = data_at
        fmt = "<HHII" if kind == 4 else "<HHIHH"
        ifd += struct.pack(fmt, tag, kind, count, value) if kind == 4 else struct.pack(
            fmt, tag, kind, count, value, 0)
    return b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + data


# --- damaged and oversized files --------------------------------------------------------------

def oversized(width, height):
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    yield f"big-{width}x{height}.png", b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr)
    yield f"big-{width}x{height}.bmp", bmp_file(width, height, 24, 0, b"")
    yield f"big-{width}x{height}.tif", tiff_file(1, 1, [b"\0\0\0\0"], claimed=(width, height))
    if width <= 65535 and height <= 65535:  # GIF and JPEG headers hold 16-bit sides
        yield f"big-{width}x{height}.gif", (b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) +
                                            b"\0" * 6 + b",\0\0\0\0" + struct.pack("<HH", width, height) +
                                            b"\0\x02\x02\x44\x01\0;")
        sof = struct.pack(">BBHBHHB", 0xFF, 0xC0, 11, 8, height, width, 1) + b"\x01\x11\x00"
        yield f"big-{width}x{height}.jpg", b"\xFF\xD8" + sof + b"\xFF\xD9"


def damaged(fixtures):
    for name, data, *_ in fixtures:
        yield "truncated-" + name, data[: len(data) // 2]
    yield "corrupt.png", fixtures[0][1][:29] + b"\0\0\0\0" + fixtures[0][1][33:]  # IHDR CRC
    yield "corrupt.jpg", b"\xFF\xD8\xFF\xC0\x00\x02garbage"
    yield "corrupt.bmp", bmp_file(2, 2, 7, 0, b"\0" * 16)
    yield "corrupt.gif", b"GIF89a" + b"\x02\0\x02\0\0\0\0,\0\0\0\0\x02\0\x02\0\0\x0c\x01\0;"
    yield "corrupt.tif", b"II*\0" + struct.pack("<I", 0xFFFFFF)


# --- patterns zel encodes ---------------------------------------------------------------------

def pattern(fmt):
    w, h = 23, 17
    if fmt == "jpg":  # smooth and opaque
        return w, h, [(x * 255 // (w - 1), y * 255 // (h - 1), 128, 255) for y in range(h) for x in range(w)]
    if fmt == "gif":  # 96 colours; alpha 0 or 255 only, transparent pixels black
        return w, h, [(0, 0, 0, 0) if (x + y) % 11 == 0 else ((x % 8) * 32, (y % 4) * 64, (x // 8) * 100, 255)
                      for y in range(h) for x in range(w)]
    return w, h, [(x * 11, y * 15, (x * y) % 256, (x * 37 + y * 5) % 256) for y in range(h) for x in range(w)]


class Checks:
    def __init__(self):
        self.passed = self.failed = 0

    def check(self, ok, name, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAIL {name} {detail}")


def read_pixels(folder, stem):
    try:
        rgb = open(os.path.join(folder, stem + ".rgb"), "rb").read()
        alpha = open(os.path.join(folder, stem + ".alpha"), "rb").read()
    except OSError:
        return None
    return [(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 255 - alpha[i]) for i in range(len(alpha))]


def differences(a, b):
    if a is None or b is None or len(a) != len(b):
        return None
    return [abs(x - y) for p, q in zip(a, b) for x, y in zip(p, q)]


def main():
    zel = sys.argv[1]
    checks = Checks()
    with tempfile.TemporaryDirectory() as folder:
        os.environ["HOME"] = os.environ["APPDATA"] = folder
        good = []
        for kind in (png_fixtures, jpeg_fixtures, bmp_fixtures, gif_fixtures, tiff_fixtures):
            for name, data, *expected in kind():
                good.append((name, data, expected[0] if expected else rgba_of(data)))
        bad = list(damaged(good)) + list(oversized(70000, 1)) + list(oversized(50000, 50000))
        for name, data, *_ in good + bad:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        names = [name for name, *_ in good + bad] + ["missing.png"]
        with open(os.path.join(folder, "decode.txt"), "w") as f:
            f.write(" ".join(f'"{n}"' for n in names))
        formats = ["png", "bmp", "tif", "gif", "jpg"]
        with open(os.path.join(folder, "encode.txt"), "w") as f:
            f.write(" ".join(formats))
        for fmt in formats:
            w, h, px = pattern(fmt)
            open(os.path.join(folder, f"pattern-{fmt}.size"), "w").write(f"{w}x{h}")
            open(os.path.join(folder, f"pattern-{fmt}.rgb"), "wb").write(bytes(v for p in px for v in p[:3]))
            open(os.path.join(folder, f"pattern-{fmt}.alpha"), "wb").write(bytes(255 - p[3] for p in px))
        run = subprocess.run([zel, os.path.join(HERE, "oracle.zel"), folder + "/"],
                             capture_output=True, text=True, timeout=300)
        checks.check(run.returncode == 0, "oracle.zel ran", run.stdout + run.stderr)

        for name, _, expected in good:
            d = differences(read_pixels(folder, name), expected)
            limit = JPEG_TOLERANCE if name.endswith(".jpg") else 0
            checks.check(d is not None and max(d) <= limit, f"decode {name}",
                         "no pixels" if d is None else f"max difference {max(d)}")
        for name, *_ in bad:
            error = os.path.join(folder, name + ".error")
            got = open(error).read() if os.path.exists(error) else "no error"
            checks.check(got == "bad-media", f"refuse {name}", got)
        got = open(os.path.join(folder, "missing.png.error")).read()
        checks.check(got == "cannot-open", "a missing file cannot be opened", got)

        for fmt in formats:
            _, _, px = pattern(fmt)
            out = os.path.join(folder, "out." + fmt)
            try:
                theirs = list(Image.open(out).convert("RGBA").getdata())
            except Exception as e:  # noqa: BLE001 - any failure to read is the finding
                theirs = None
                checks.check(False, f"PIL reads out.{fmt}", repr(e))
            ours = read_pixels(folder, "back-" + fmt)
            for label, got in (("PIL", theirs), ("zel", ours)):
                d = differences(got, px)
                if fmt == "jpg":
                    ok = d is not None and sum(d) / len(d) <= JPEG_PATTERN_MEAN_ERROR
                else:
                    ok = d is not None and max(d) == 0
                checks.check(ok, f"{label} decodes zel's {fmt}", "no pixels" if d is None else
                             f"max {max(d)} mean {sum(d) / len(d):.2f}")
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())

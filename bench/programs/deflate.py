# Deflate (raw, no zlib header) of 50 MB with the zlib module at its default level, and
# inflate back. The compressed size depends on the compressor: it is a note ("#" line),
# not part of the result that the languages must agree on.
import zlib


def main():
    with open("deflate-input.bin", "rb") as f:
        data = f.read()
    packed = zlib.compress(data, 6, -15)
    unpacked = zlib.decompress(packed, -15, len(data))
    print(len(data), "true" if unpacked == data else "false")
    print("# deflate:", len(packed), "bytes")


main()

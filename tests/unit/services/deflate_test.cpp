/*
 * Tests the raw deflate compressor and decompressor and their zlib and gzip framings against exact
 * bytes, against the zlib library through zlib_reference, and against the gzip command-line tool.
 * Raw inflate::decompress returns ok at the end of its input, a status for bad streams, and
 * too_large past an optional output limit. zlib::decompress and gzip::decompress add header and
 * trailer checks on top and give format when those fail or the stream is cut. Helpers build gzip
 * members with chosen header flags, write temporary files and read tool output.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_test_data.h"
#include "services/deflate.h"
#include "services/gzip_stream.h"
#include "services/inflate.h"
#include "services/zlib_stream.h"
#include "zlib_reference.h"

namespace zel {
namespace {

using inflate::Status;
using test_data::from_hex;
using test_data::from_text;

// Records a failure unless decoding gives ok, then returns the output so tests can compare it
// directly.
Bytes inflated(ByteView stream) {
  Bytes out;
  EXPECT_EQ(inflate::decompress(stream, out), Status::ok);
  return out;
}

TEST(Deflate, FixedBlockBytes) {
  struct Case {
    Bytes input;
    const char* deflate_hex;
  };
  const std::vector<Case> cases{
      {{}, "03 00"},
      {from_text("abc"), "4B 4C 4A 06 00"},                // three literals
      {Bytes(10, 'a'), "4B 4C 4C 84 02 00"},               // three literals, match 7 at distance 1
  };
  // Compared byte for byte, so compress must give exactly these fixed-code streams.
  for (const Case& c : cases) EXPECT_EQ(deflate::compress(c.input), from_hex(c.deflate_hex));
  // Empty zlib stream: a two-byte header, the empty block, then the Adler-32 of no data, which is
  // 1, big-endian.
  EXPECT_EQ(zlib::compress({}), from_hex("78 01 03 00 00 00 00 01"));
  // Empty gzip member: ten header bytes with zero flags and time, the empty block, then the CRC-32
  // and the length, both zero for no data.
  EXPECT_EQ(gzip::compress({}), from_hex("1F 8B 08 00 00 00 00 00 04 04 03 00 00000000 00000000"));
}

TEST(Deflate, ShortInputsAreLiteralsOnly) {
  // With fixed codes, a literal costs 8 bits for these bytes: 3 header bits + 8 per byte + 7
  // end-of-block bits, padded; a match would make the stream shorter.
  for (std::size_t n : {1u, 2u, 3u}) {
    const Bytes input(n, 'z');
    // Worked: n = 1 gives (3 + 8 + 7 + 7) / 8 = 3 bytes and n = 3 gives 41 / 8 = 5; the second 7
    // rounds the bit count up to whole bytes.
    EXPECT_EQ(deflate::compress(input).size(), (3 + 8 * n + 7 + 7) / 8) << n;
    EXPECT_EQ(inflated(deflate::compress(input)), input);
  }
}

TEST(Deflate, ZlibReadsOursAndWeReadZlibs) {
  // Empty input, one byte, a run of zeros and a run longer than the 32 KiB window, then random and
  // text inputs at each size, seeded by the size.
  std::vector<Bytes> inputs{{}, from_text("x"), Bytes(1000, 0), Bytes(70000, 'q')};
  for (std::size_t n : {100u, 4096u, 65536u, 300000u}) {
    inputs.push_back(test_data::random_bytes(n, static_cast<std::uint32_t>(n)));
    inputs.push_back(test_data::structured_bytes(n, static_cast<std::uint32_t>(n)));
  }
  for (const Bytes& in : inputs) {
    SCOPED_TRACE(in.size());
    // Our compressor's output must decode in zlib in raw, zlib and gzip framing.
    EXPECT_EQ(zlib_reference::decompress(deflate::compress(in), zlib_reference::kRaw), in);
    EXPECT_EQ(zlib_reference::decompress(zlib::compress(in), zlib_reference::kZlib), in);
    EXPECT_EQ(zlib_reference::decompress(gzip::compress(in), zlib_reference::kGzip), in);
    Bytes out;
    // zlib compresses at levels 0, 1, 6 and 9, and our decoders must read each result; level 0
    // writes stored blocks.
    for (int level : {0, 1, 6, 9}) {
      EXPECT_EQ(inflated(zlib_reference::compress(in, zlib_reference::kRaw, level)), in) << level;
      EXPECT_EQ(zlib::decompress(zlib_reference::compress(in, zlib_reference::kZlib, level), out),
                Status::ok);
      EXPECT_EQ(out, in);
      EXPECT_EQ(gzip::decompress(zlib_reference::compress(in, zlib_reference::kGzip, level), out),
                Status::ok);
      EXPECT_EQ(out, in);
    }
    // zlib strategies that use only fixed codes, Huffman codes with no matches, and matches at
    // distance 1 only.
    for (int strategy : {Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE})
      EXPECT_EQ(inflated(zlib_reference::compress(in, zlib_reference::kRaw, 6, strategy)), in);
  }
}

TEST(Deflate, LargeInteroperationWithZlib) {
  // 24 MiB of text and 12 MiB of random bytes, sent both ways through gzip framing.
  const std::vector<Bytes> inputs{test_data::structured_bytes(24u << 20, 1),
                                  test_data::random_bytes(12u << 20, 2)};
  for (const Bytes& in : inputs) {
    EXPECT_EQ(zlib_reference::decompress(gzip::compress(in), zlib_reference::kGzip), in);
    Bytes out;
    EXPECT_EQ(gzip::decompress(zlib_reference::compress(in, zlib_reference::kGzip), out),
              Status::ok);
    EXPECT_EQ(out, in);
  }
}

TEST(Deflate, NeverUsesDistance32768) {
  // A 3-byte pattern repeated exactly 32768 bytes later with unmatched bytes in between: the
  // compressor must not reach back that far (zlib and we both decode whatever it writes).
  Bytes in = test_data::random_bytes(32768 + 100, 3);
  // Bytes 10 to 59 are copied to 32778 to 32827, exactly 32768 apart.
  std::copy(in.begin() + 10, in.begin() + 60, in.begin() + 32768 + 10);
  const Bytes stream = deflate::compress(in);
  EXPECT_EQ(zlib_reference::decompress(stream, zlib_reference::kRaw), in);
  // The decompressor accepts a distance as large as the output so far.
  Bytes far = test_data::random_bytes(32768, 4);
  // The first 258 bytes follow right after 32768 random ones, so zlib at level 9 can encode them
  // as one match of length 258 at distance 32768.
  far.insert(far.end(), far.begin(), far.begin() + 258);
  EXPECT_EQ(inflated(zlib_reference::compress(far, zlib_reference::kRaw, 9)), far);
}

TEST(Inflate, BoundedOutput) {
  const Bytes in = test_data::structured_bytes(10000, 5);
  const Bytes stream = deflate::compress(in);
  Bytes out;
  // A limit one below the decoded size gives too_large and leaves no more than the limit in out.
  EXPECT_EQ(inflate::decompress(stream, out, 9999), Status::too_large);
  EXPECT_LE(out.size(), 9999u);
  // A limit equal to the decoded size is enough.
  EXPECT_EQ(inflate::decompress(stream, out, 10000), Status::ok);
  EXPECT_EQ(out, in);
  EXPECT_EQ(gzip::decompress(gzip::compress(in), out, 9999), Status::too_large);
  EXPECT_EQ(zlib::decompress(zlib::compress(in), out, 9999), Status::too_large);
}

TEST(Inflate, CutStreamGivesDecodedBytesButFramingsFail) {
  const Bytes in = test_data::structured_bytes(5000, 6);
  const Bytes raw = deflate::compress(in);
  Bytes out;
  // Tries every 97th cut; a raw stream cut anywhere decodes with ok to a prefix of the input, as
  // raw inflate has no trailer to miss.
  for (std::size_t cut = 0; cut < raw.size(); cut += 97) {
    ASSERT_EQ(inflate::decompress(ByteView(raw).first(cut), out), Status::ok) << cut;
    ASSERT_TRUE(std::equal(out.begin(), out.end(), in.begin())) << "a prefix of the data";
  }
  for (const Bytes& framed : {zlib::compress(in), gzip::compress(in)}) {
    for (std::size_t cut = 0; cut < framed.size(); cut += 97) {
      const ByteView part = ByteView(framed).first(cut);
      // zlib streams start with 0x78 here and gzip ones with 0x1F, so the first byte chooses the
      // decoder.
      const bool is_zlib = framed[0] == 0x78;
      // A framed stream must fail at every cut, since its trailer check can't pass.
      EXPECT_NE(is_zlib ? zlib::decompress(part, out) : gzip::decompress(part, out), Status::ok)
          << cut;
    }
  }
}

// A malformed raw stream and the status decoding it must give.
struct MalformedCase {
  const char* name;
  Bytes stream;
  // The status inflate::decompress must return for this stream.
  Status status;
};

TEST(Inflate, MalformedStreams) {
  const std::vector<MalformedCase> cases{
      {"block type 3", from_hex("07"), Status::bad_block_type},
      {"stored LEN past input", from_hex("01 05 00 FA FF 61 62"), Status::stored_past_input},
      {"stored NLEN not the complement", from_hex("01 02 00 00 00 61 62"), Status::format},
      // fixed block: literal 'a', then length 3 (symbol 257) at distance 2 (symbol 1)
      {"distance before the output", from_hex("4B 04 42 00"), Status::bad_distance},
      // dynamic block whose code-length code lengths are all zero
      {"empty code-length code", from_hex("05 00 00 00 00 00 00"), Status::format},
  };
  // In the stored cases, after the header byte, the first gives LEN 5 with NLEN as its complement
  // but only two data bytes, and the second gives LEN 2 with NLEN 0.
  for (const MalformedCase& c : cases) {
    Bytes out;
    EXPECT_EQ(inflate::decompress(c.stream, out), c.status) << c.name;
  }
  Bytes out;
  // LEN 2 with NLEN 0xFFFD, its complement, followed by two data bytes, decodes to ab.
  EXPECT_EQ(inflate::decompress(from_hex("01 02 00 FD FF 61 62"), out), Status::ok);
  EXPECT_EQ(out, from_text("ab")) << "a valid stored block";
}

TEST(Inflate, FaultsWithInputToSpare) {
  // Decoding takes another road while eight input bytes remain: the same faults, found there,
  // keep the bytes decoded before them.
  const Bytes spare(8, 0);
  const std::vector<MalformedCase> cases{
      // fixed block: literal 'a', then length 3 at distance 2
      {"distance before the output", from_hex("4B 04 42 00"), Status::bad_distance},
      // fixed block: literal 'a', then the unused literal/length symbol 286
      {"literal/length symbol 286", from_hex("4B 1C 03"), Status::format},
  };
  for (const MalformedCase& c : cases) {
    Bytes stream = c.stream;
    // The eight zero bytes only lengthen the input; the fault stays in the same place.
    stream.insert(stream.end(), spare.begin(), spare.end());
    Bytes out;
    EXPECT_EQ(inflate::decompress(stream, out), c.status) << c.name;
    // The literal decoded before the fault stays in out.
    EXPECT_EQ(out, from_text("a")) << c.name;
  }
}

TEST(Inflate, MatchesAtEveryShortDistance) {
  // Overlapping copies (distance below the length) repeat the bytes they produce.
  for (std::size_t distance = 1; distance <= 20; ++distance) {
    Bytes in = test_data::random_bytes(distance, static_cast<std::uint32_t>(distance));
    // Byte distance + k copies byte k, so the input repeats with period distance and zlib's
    // matches overlap their own output.
    for (std::size_t k = 0; k < 1000; ++k) in.push_back(in[k]);
    EXPECT_EQ(inflated(zlib_reference::compress(in, zlib_reference::kRaw, 9)), in) << distance;
  }
}

TEST(Inflate, SurvivesCorruptedStreams) {
  // Flipped bits anywhere in real streams: any status, but no fault and no unbounded output.
  const Bytes in = test_data::structured_bytes(20000, 8);
  const std::vector<Bytes> streams{zlib_reference::compress(in, zlib_reference::kRaw, 9),
                                   deflate::compress(in)};
  std::mt19937 gen(9);
  Bytes out;
  for (const Bytes& original : streams) {
    for (int trial = 0; trial < 300; ++trial) {
      Bytes s = original;
      // Flips three single bits at random positions per trial; the generator is seeded, so every
      // run tries the same streams.
      for (int k = 0; k < 3; ++k) s[gen() % s.size()] ^= static_cast<std::uint8_t>(1u << (gen() % 8));
      // The status is ignored; only the 1 MiB output limit is checked.
      inflate::decompress(s, out, 1u << 20);
      EXPECT_LE(out.size(), 1u << 20);
    }
  }
}

TEST(ZlibFraming, HeaderAndCheckErrors) {
  const Bytes good = zlib::compress(from_text("hello hello hello"));
  Bytes out;
  ASSERT_EQ(zlib::decompress(good, out), Status::ok);
  // Copies good with one byte replaced.
  const auto with = [&](std::size_t at, std::uint8_t value) {
    Bytes s = good;
    s[at] = value;
    return s;
  };
  const std::vector<std::pair<const char*, Bytes>> cases{
      {"too short", from_hex("78 01 03 00 00")},
      {"header check", with(1, 0x02)},
      {"method 7", from_hex("77 0F 03 00 00 00 00 01")},
      {"window above 32K", from_hex("88 1D 03 00 00 00 00 01")},
      {"preset dictionary", from_hex("78 20 03 00 00 00 00 01")},
      {"Adler-32", with(good.size() - 1, good.back() ^ 1)},
  };
  // Each bad header, cut stream or wrong Adler-32 must give format.
  for (const auto& [name, s] : cases) EXPECT_EQ(zlib::decompress(s, out), Status::format) << name;
}

// Builds a gzip member with the chosen flag byte and optional fields between the ten-byte header
// and the raw deflate body. The CRC-32 and length in the trailer depend only on the data, so the
// last eight bytes come from gzip::compress of the same data.
Bytes gzip_member(std::uint8_t flags, const Bytes& optional_fields, ByteView data) {
  Bytes s = from_hex("1F 8B 08 00 00 00 00 00 00 03");
  s[3] = flags;
  s.insert(s.end(), optional_fields.begin(), optional_fields.end());
  const Bytes body = deflate::compress(data);
  s.insert(s.end(), body.begin(), body.end());
  const Bytes plain = gzip::compress(data);
  s.insert(s.end(), plain.end() - 8, plain.end());
  return s;
}

TEST(GzipFraming, OptionalHeaderFields) {
  const Bytes data = from_text("optional fields before the data");
  // An extra field: little-endian length 4, then four bytes.
  const Bytes extra = from_hex("04 00 41 42 43 44");
  // Name and comment each end with a zero byte.
  const Bytes name = from_text(std::string("file.txt") + '\0');
  const Bytes comment = from_text(std::string("a comment") + '\0');
  Bytes all = extra;
  all.insert(all.end(), name.begin(), name.end());
  all.insert(all.end(), comment.begin(), comment.end());
  Bytes out;
  for (const auto& [flags, fields] : std::vector<std::pair<std::uint8_t, Bytes>>{
           {0x04, extra}, {0x08, name}, {0x10, comment}, {0x1C, all}}) {
    EXPECT_EQ(gzip::decompress(gzip_member(flags, fields, data), out), Status::ok) << int(flags);
    EXPECT_EQ(out, data);
  }
  // A header CRC over the header bytes before it.
  Bytes with_crc = gzip_member(0x0A, name, data);
  const std::size_t header_end = 10 + name.size();
  const std::uint32_t crc = ::crc32(0, with_crc.data(), static_cast<uInt>(header_end));
  // The low 16 bits of that CRC-32 go in little-endian, right after the name.
  with_crc.insert(with_crc.begin() + static_cast<std::ptrdiff_t>(header_end),
                  {static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8)});
  EXPECT_EQ(gzip::decompress(with_crc, out), Status::ok);
  EXPECT_EQ(out, data);
  // One flipped bit in the stored CRC must make the header fail.
  with_crc[header_end] ^= 1;
  EXPECT_EQ(gzip::decompress(with_crc, out), Status::format) << "header CRC";
}

TEST(GzipFraming, HeaderTrailerAndCheckErrors) {
  const Bytes data = from_text("some data some data some data");
  const Bytes good = gzip::compress(data);
  const auto with = [&](std::size_t at, std::uint8_t value) {
    Bytes s = good;
    s[at] = value;
    return s;
  };
  // The name case sets flag 0x08 and gives abc with no zero byte before the trailer's bytes; the
  // extra case claims 255 bytes of extra data.
  const std::vector<std::pair<const char*, Bytes>> cases{
      {"too short", Bytes(good.begin(), good.begin() + 17)},
      {"magic", with(1, 0x8C)},
      {"method", with(2, 0x07)},
      {"reserved flag", with(3, 0x20)},
      {"name runs into the trailer",
       from_hex("1F 8B 08 08 00000000 00 03 616263 01 02 03 04 05 06 07 08")},
      {"extra longer than the input", gzip_member(0x04, from_hex("FF 00 01"), {})},
      {"CRC", with(good.size() - 8, good[good.size() - 8] ^ 1)},
      {"length smaller than the data", with(good.size() - 4, static_cast<std::uint8_t>(data.size() - 1))},
      {"length larger than the data", with(good.size() - 4, static_cast<std::uint8_t>(data.size() + 1))},
  };
  // The trailer is CRC-32 then length, low byte first, so changing the byte at size - 8 or size -
  // 4 breaks one check each.
  Bytes out;
  for (const auto& [name, s] : cases) EXPECT_EQ(gzip::decompress(s, out), Status::format) << name;
}

TEST(GzipFraming, GzipDataIsCompressedAgain) {
  const Bytes once = gzip::compress(test_data::structured_bytes(1000, 10));
  // Compressing a gzip member again gives a new member around it; one decompress removes only one
  // layer.
  const Bytes twice = gzip::compress(once);
  EXPECT_NE(twice, once);
  Bytes out;
  ASSERT_EQ(gzip::decompress(twice, out), Status::ok);
  EXPECT_EQ(out, once);
}

// Unique per process: test runs of several builds may share the temporary folder.
std::string temp_path(const char* name) {
  return testing::TempDir() + std::to_string(getpid()) + "_" + name;
}

// A failed ASSERT_NE in a void helper only returns from this function; the caller goes on.
void write_file(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Runs a shell command and collects its standard output; a failed popen gives empty bytes, and a
// non-zero exit status is recorded as a test failure.
Bytes read_command(const std::string& command) {
  FILE* p = popen(command.c_str(), "r");
  Bytes out;
  if (!p) return out;
  std::uint8_t buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
  EXPECT_EQ(pclose(p), 0) << command;
  return out;
}

TEST(GzipFraming, GzipToolReadsOursAndWeReadItsOutput) {
  // 3 MiB of text, written as our gzip file and as plain text for the tool to compress.
  const Bytes in = test_data::structured_bytes(3u << 20, 11);
  const std::string ours = temp_path("zel_ours.gz");
  write_file(ours, gzip::compress(in));
  // gzip -dc decompresses our file to standard output.
  EXPECT_EQ(read_command("gzip -dc '" + ours + "'"), in);
  const std::string plain = temp_path("zel_plain.txt");
  write_file(plain, in);
  for (const char* level : {"-1", "-6", "-9"}) {
    // -n keeps the name and time out of the tool's header; the output at each level must decode
    // with ok.
    const Bytes theirs = read_command(std::string("gzip -nc ") + level + " '" + plain + "'");
    Bytes out;
    ASSERT_EQ(gzip::decompress(theirs, out), Status::ok) << level;
    EXPECT_EQ(out, in);
  }
  // Removes both temporary files once the checks are done.
  std::remove(ours.c_str());
  std::remove(plain.c_str());
}

}  // namespace
}  // namespace zel

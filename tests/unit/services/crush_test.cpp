/*
 * Tests crush::compress and crush::decompress. A stream starts with an 8-byte header holding the
 * stream's own size and the decoded total, followed by chunks. Each chunk is a little-endian
 * 32-bit length and then a byte-aligned run of bit tokens. StreamBuilder writes such streams token
 * by token so decoder edge cases can be built directly: chunk() appends a chunk, literal() and
 * match() write its tokens, and finish() fills in the header last, once the size is known. The
 * remaining tests compress real data and check round trips, refusals and failures.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "codec_test_data.h"
#include "services/crush.h"
#include "services/lsb_bit_writer.h"

namespace zel {
namespace {

// Builds crush streams token by token, to reach the decoder's edges directly.
class StreamBuilder {
 public:
  // Eight placeholder bytes for the header, which finish fills in.
  StreamBuilder() : out_(8) {}

  StreamBuilder& chunk(std::uint32_t length, const std::function<void(StreamBuilder&)>& tokens) {
    put_u32(length);
    // A new bit writer for each chunk appends to out_ after the length; align pads the last byte
    // so the next chunk length starts on a byte boundary.
    bits_ = std::make_unique<LsbBitWriter>(out_);
    tokens(*this);
    bits_->align();
    return *this;
  }
  void literal(std::uint8_t b) {
    // A literal is a 0 flag bit followed by the byte's eight bits.
    bits_->put(0, 1);
    bits_->put(b, 8);
  }
  // A match with the length code's class (zeros before the ending 1, 5 = no ending 1) and extra
  // value, and the distance code's selector and bits.
  void match(int zeros, std::uint32_t extra, int extra_bits, std::uint32_t selector,
             std::uint32_t d_bits, int d_width) {
    bits_->put(1, 1);
    // The writer puts bits least significant first, so 1 << zeros in zeros + 1 bits gives that
    // many 0 bits and then the 1; class 5 is five 0 bits and no 1.
    bits_->put(zeros < 5 ? 1u << zeros : 0u, zeros < 5 ? zeros + 1 : 5);
    bits_->put(extra, extra_bits);
    bits_->put(selector, 4);
    bits_->put(d_bits, d_width);
  }
  // total is the decoded length over all chunks; the first header word gets the whole stream's
  // size, header included.
  Bytes finish(std::uint32_t total) {
    set_u32(0, static_cast<std::uint32_t>(out_.size()));
    set_u32(4, total);
    return out_;
  }

 private:
  void put_u32(std::uint32_t v) {
    out_.resize(out_.size() + 4);
    set_u32(out_.size() - 4, v);
  }
  void set_u32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  }

  Bytes out_;
  std::unique_ptr<LsbBitWriter> bits_;
};

TEST(CrushDecompress, SelectorZeroDistanceZeroRepeatsTheLastByte) {
  // 'x', then length 3 + 2 (class 0, extra 2) from d = 0: six x.
  const Bytes s = StreamBuilder()
                      .chunk(6, [](StreamBuilder& b) {
                        b.literal('x');
                        b.match(0, 2, 2, 0, 0, 3);
                      })
                      .finish(6);
  EXPECT_EQ(crush::decompress(s), Bytes(6, 'x'));
}

TEST(CrushDecompress, LongestMatchIs566) {
  const Bytes s = StreamBuilder()
                      .chunk(567, [](StreamBuilder& b) {
                        b.literal('y');
                        // Class 5 with 511 in nine extra bits is the longest match: 566 - 511
                        // leaves 55 as class 5's length with no extra, and 1 literal plus 566
                        // fills the 567-byte chunk.
                        b.match(5, 511, 9, 0, 0, 3);
                      })
                      .finish(567);
  EXPECT_EQ(crush::decompress(s), Bytes(567, 'y'));
}

TEST(CrushDecompress, BackReferenceToTheChunkStart) {
  // Ten literals, then a match of 3 at position 10 reaching the chunk's first byte: d = 9
  // (selector 1, k = 3, e = 1). d = 10 reaches one byte before the chunk and fails.
  const auto stream = [](std::uint32_t e) {
    return StreamBuilder()
        .chunk(13, [e](StreamBuilder& b) {
          for (std::uint8_t c = 'a'; c < 'a' + 10; ++c) b.literal(c);
          b.match(0, 0, 2, 1, e, 3);
        })
        .finish(13);
  };
  EXPECT_EQ(crush::decompress(stream(1)), test_data::from_text("abcdefghijabc"));
  EXPECT_EQ(crush::decompress(stream(2)), std::nullopt);
}

TEST(CrushDecompress, BackReferencesNeverCrossChunks) {
  const Bytes s = StreamBuilder()
                      .chunk(1, [](StreamBuilder& b) { b.literal('p'); })
                      .chunk(3, [](StreamBuilder& b) { b.match(0, 0, 2, 0, 0, 3); })
                      .finish(4);
  EXPECT_EQ(crush::decompress(s), std::nullopt);
}

TEST(CrushDecompress, CorruptStreamsFail) {
  const auto one_literal = [](StreamBuilder& b) { b.literal('q'); };
  struct Case {
    const char* name;
    Bytes stream;
  };
  Bytes short_size = StreamBuilder().chunk(1, one_literal).finish(1);
  // 7 is below the 8-byte header.
  short_size[0] = 7;
  Bytes long_size = StreamBuilder().chunk(1, one_literal).finish(1);
  long_size[0] = static_cast<std::uint8_t>(long_size.size() + 1);
  const std::vector<Case> cases{
      {"empty", {}},
      {"chunk length 0", StreamBuilder().chunk(0, [](StreamBuilder&) {}).finish(0)},
      {"chunk length above 1 MiB",
       StreamBuilder().chunk(1048577, one_literal).finish(1048577)},
      {"chunk longer than the total", StreamBuilder().chunk(2, one_literal).finish(1)},
      {"chunks short of the total", StreamBuilder().chunk(1, one_literal).finish(2)},
      {"tokens end before the chunk does", StreamBuilder().chunk(3, one_literal).finish(3)},
      {"match past the chunk's end",
       StreamBuilder()
           .chunk(3, [](StreamBuilder& b) {
             b.literal('r');
             // 'r' plus a match of length 3 needs 4 bytes in a 3-byte chunk.
             b.match(0, 0, 2, 0, 0, 3);
           })
           .finish(3)},
      {"size below the header", short_size},
      {"size beyond the bytes given", long_size},
  };
  for (const Case& c : cases) EXPECT_EQ(crush::decompress(c.stream), std::nullopt) << c.name;
}

TEST(CrushDecompress, EveryTruncationFails) {
  const Bytes s = *crush::compress(test_data::structured_bytes(3000, 12));
  for (std::size_t cut = 0; cut < s.size(); ++cut) {
    Bytes t(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(cut));
    // The low two bytes of the size field become the cut length, so the failure must come from the
    // missing chunk data rather than a size mismatch; cuts under four bytes don't hold a whole
    // size field.
    if (t.size() >= 4) t[0] = static_cast<std::uint8_t>(cut), t[1] = static_cast<std::uint8_t>(cut >> 8);
    EXPECT_EQ(crush::decompress(t), std::nullopt) << cut;
  }
}

TEST(CrushCompress, MinimumSource) {
  // 127 bytes are refused and 128 accepted, so 128 is the smallest source compress takes.
  EXPECT_EQ(crush::compress(Bytes(127, 'a')), std::nullopt);
  const std::optional<Bytes> s = crush::compress(Bytes(128, 'a'));
  ASSERT_TRUE(s.has_value());
  // 8 header bytes, L, then a literal and one match of 127: 1+8 + 1+14+7 = 31 bits.
  EXPECT_EQ(s->size(), 16u);
  EXPECT_EQ(crush::decompress(*s), Bytes(128, 'a'));
}

TEST(CrushCompress, IncompressibleSourceIsRefused) {
  // Random bytes don't shrink, and compress returns nullopt for them.
  EXPECT_EQ(crush::compress(test_data::random_bytes(5000, 13)), std::nullopt);
}

TEST(CrushCompress, RoundTrips) {
  // One full chunk of zeros, one full chunk of text, two full chunks plus a partial one, and a
  // short source.
  std::vector<Bytes> inputs{Bytes(crush::kMaxChunk, 0), test_data::structured_bytes(crush::kMaxChunk, 14),
                            test_data::structured_bytes(2 * crush::kMaxChunk + 12345, 15),
                            test_data::structured_bytes(200, 16)};
  // Random blocks repeated 100000 bytes later, exactly at the window's reach (262144) and one
  // byte beyond it, inside compressible text.
  Bytes far = test_data::structured_bytes(300000, 17);
  const Bytes blocks = test_data::random_bytes(12000, 18);
  const auto place = [&](std::size_t from, std::size_t count, std::size_t at) {
    std::copy(blocks.begin() + static_cast<std::ptrdiff_t>(from),
              blocks.begin() + static_cast<std::ptrdiff_t>(from + count),
              far.begin() + static_cast<std::ptrdiff_t>(at));
  };
  // The three source ranges of blocks go to separate, non-overlapping spots in far, and each is
  // placed again at its test distance.
  place(0, 5000, 0);
  place(0, 5000, 100000);
  place(5000, 5000, 10000);
  place(5000, 5000, 10000 + 262144);
  place(10000, 2000, 20000);
  place(10000, 2000, 20000 + 262145);
  inputs.push_back(far);
  for (const Bytes& in : inputs) {
    const std::optional<Bytes> s = crush::compress(in);
    ASSERT_TRUE(s.has_value()) << in.size();
    // Each input must compress to fewer bytes than it had and decode back exactly.
    EXPECT_LT(s->size(), in.size());
    EXPECT_EQ(crush::decompress(*s), in) << in.size();
  }
}

TEST(CrushDecompress, ReadsOnlyUpToTheStreamSize) {
  Bytes s = *crush::compress(test_data::structured_bytes(1000, 18));
  const Bytes original = s;
  // These four bytes lie past the size in the header, so decoding must ignore them.
  s.insert(s.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(crush::decompress(s), crush::decompress(original));
}

}  // namespace
}  // namespace zel

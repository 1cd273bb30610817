// Per chunk of up to 1 MiB: two rolling hashes of the bytes ahead (3 and 4 bytes) index head
// tables of earlier positions; the 3-byte head gives a first candidate, then the 4-byte chain is
// walked (at most 256 links, 256 KiB back) for a longer match, a farther candidate having to
// beat the best by more bytes the farther it lies. The chunk is copied into a buffer with 566
// zero bytes after it so that hashing and match measuring may look past the chunk's end.
#include <algorithm>
#include <limits>

#include "services/crush.h"
#include "services/lsb_bit_writer.h"

namespace zel::crush {
namespace {

constexpr std::size_t kHeader = 8;
constexpr std::size_t kMaxMatch = 566;
constexpr std::size_t kWindow = 262144;
constexpr int kMaxCandidates = 256;
// Masks of 19 and 20 bits, so heads3 has 524288 entries and heads4 has 1048576.
constexpr std::uint32_t kHash3Mask = (1u << 19) - 1;
constexpr std::uint32_t kHash4Mask = (1u << 20) - 1;
constexpr std::int32_t kNone = -1;

// Built once per compress call and reused for every chunk. chain is indexed by position modulo
// kWindow and links each position to the previous one with the same 4-byte hash.
struct Tables {
  std::vector<std::int32_t> heads3 = std::vector<std::int32_t>(std::size_t{kHash3Mask} + 1);
  std::vector<std::int32_t> heads4 = std::vector<std::int32_t>(std::size_t{kHash4Mask} + 1);
  std::vector<std::int32_t> chain = std::vector<std::int32_t>(kWindow);
  Bytes buffer = Bytes(kMaxChunk + kMaxMatch);
};

void put_u32(Bytes& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// v = length - 3 picks a class by a run of 0 bits ended by a 1, then extra bits. Length 10 gives v
// 7 and class {8, 4, 1, 2}: bits 0, 1, then 3 in two bits. From v 52 (length 55) on, five 0 bits
// with no ending 1 are followed by 9 bits of v - 52, up to 511 for length 566.
void put_length(LsbBitWriter& bits, std::uint32_t length) {
  const std::uint32_t v = length - 3;
  struct Class { std::uint32_t limit, base; int zeros, extra_bits; };
  static constexpr Class kClasses[5] = {
      {4, 0, 0, 2}, {8, 4, 1, 2}, {12, 8, 2, 2}, {20, 12, 3, 3}, {52, 20, 4, 5}};
  for (const Class& c : kClasses) {
    if (v < c.limit) {
      bits.put(1u << c.zeros, c.zeros + 1);  // the zeros, then the ending 1
      bits.put(v - c.base, c.extra_bits);
      return;
    }
  }
  bits.put(0, 5);
  bits.put(v - 52, 9);
}

// For d of 8 or more, k is the smallest value from 3 with d below 2^(k+1); the selector k - 2 is
// written, then the k low bits of d - 2^k. Distance 100 gives d 99, k 6, selector 4, then 35 in 6
// bits. Distance 262144 gives k 17 and selector 15, which still fits in 4 bits.
void put_distance(LsbBitWriter& bits, std::uint32_t distance) {
  const std::uint32_t d = distance - 1;
  if (d < 8) {
    bits.put(0, 4);
    bits.put(d, 3);
    return;
  }
  int k = 3;
  while (d >= (2u << k)) ++k;
  bits.put(static_cast<std::uint32_t>(k - 2), 4);
  bits.put(d - (1u << k), k);
}

class ChunkCompressor {
 public:
  ChunkCompressor(Tables& t, std::size_t length, LsbBitWriter& bits)
      : t_(t), buf_(t.buffer.data()), length_(length), bits_(bits) {}

  // Primes both hashes from the first bytes of the buffer; the zero padding covers chunks shorter
  // than 4 bytes.
  void run() {
    for (int i = 0; i < 3; ++i) h3_ = ((h3_ << 7) + buf_[i]) & kHash3Mask;
    for (int i = 0; i < 4; ++i) h4_ = ((h4_ << 5) + buf_[i]) & kHash4Mask;
    std::size_t pos = 0;
    while (pos < length_) {
      const std::size_t cover = token(pos);
      // Each insert also rolls h3_ and h4_ forward one byte, so they always hash the bytes at the
      // next position to code.
      for (std::size_t k = 0; k < cover; ++k) insert(pos + k);
      pos += cover;
    }
  }

 private:
  std::size_t measure(std::size_t candidate, std::size_t pos, std::size_t longest) const {
    std::size_t n = 0;
    while (n < longest && buf_[candidate + n] == buf_[pos + n]) ++n;
    return n;
  }

  bool in_window(std::int32_t candidate, std::size_t pos) const {
    return candidate != kNone && pos - static_cast<std::size_t>(candidate) <= kWindow;
  }

  // Writes the token at pos and returns the number of bytes it covers.
  std::size_t token(std::size_t pos) {
    // Starting at 2 means only matches of 3 or more bytes replace it. Starting the distance at
    // kWindow keeps the penalty in walk_chain at zero until a match is found.
    std::size_t best = 2;
    std::size_t best_distance = kWindow;
    const std::size_t longest = std::min(kMaxMatch, length_ - pos);
    const std::int32_t first = t_.heads3[h3_];
    if (in_window(first, pos) && buf_[first] == buf_[pos]) {
      const std::size_t n = measure(static_cast<std::size_t>(first), pos, longest);
      if (n > best) {
        best = n;
        best_distance = pos - static_cast<std::size_t>(first);
      }
    }
    if (best < kMaxMatch) walk_chain(pos, longest, best, best_distance);
    // A 3-byte match more than 65536 bytes back is coded as a literal instead.
    if (best == 3 && best_distance > 65536) best = 2;
    if (best < 3) {
      bits_.put(0, 1);
      bits_.put(buf_[pos], 8);
      return 1;
    }
    bits_.put(1, 1);
    put_length(bits_, static_cast<std::uint32_t>(best));
    put_distance(bits_, static_cast<std::uint32_t>(best_distance));
    return best;
  }

  void walk_chain(std::size_t pos, std::size_t longest, std::size_t& best,
                  std::size_t& best_distance) const {
    std::int32_t c = t_.heads4[h4_];
    for (int n = 0; n < kMaxCandidates && in_window(c, pos) && best < longest; ++n) {
      const std::size_t cand = static_cast<std::size_t>(c);
      // A candidate can only beat best if it agrees at offset best, so that byte is tested before
      // measuring.
      if (buf_[cand + best] == buf_[pos + best] && buf_[cand] == buf_[pos]) {
        const std::size_t len = measure(cand, pos, longest);
        const std::size_t distance = pos - cand;
        std::size_t penalty = 0;
        // One extra byte is demanded for each factor of 8 by which distance / 16 exceeds
        // best_distance. With best_distance 100 and distance 20000, x goes 1250, 156, 19, giving
        // penalty 2, so len must exceed best + 2.
        for (std::size_t x = distance / 16; x > best_distance; x >>= 3) ++penalty;
        if (len > best + penalty) {
          best = len;
          best_distance = distance;
        }
      }
      c = t_.chain[cand % kWindow];
    }
  }

  // Reads up to p + 4, which the padding after the chunk keeps inside the buffer.
  void insert(std::size_t p) {
    t_.heads3[h3_] = static_cast<std::int32_t>(p);
    t_.chain[p % kWindow] = t_.heads4[h4_];
    t_.heads4[h4_] = static_cast<std::int32_t>(p);
    h3_ = ((h3_ << 7) + buf_[p + 3]) & kHash3Mask;
    h4_ = ((h4_ << 5) + buf_[p + 4]) & kHash4Mask;
  }

  Tables& t_;
  const std::uint8_t* buf_;
  std::size_t length_;
  LsbBitWriter& bits_;
  std::uint32_t h3_ = 0;
  std::uint32_t h4_ = 0;
};

void compress_chunk(Tables& t, ByteView chunk, Bytes& out) {
  const std::size_t at = out.size();
  out.resize(at + 4);
  put_u32(out, at, static_cast<std::uint32_t>(chunk.size()));
  // Heads are reset per chunk, so candidates come only from this chunk. The chain needs no reset,
  // since it is reached only through heads written in this chunk.
  std::fill(t.heads3.begin(), t.heads3.end(), kNone);
  std::fill(t.heads4.begin(), t.heads4.end(), kNone);
  std::copy(chunk.begin(), chunk.end(), t.buffer.begin());
  // Zeroes the padding so that bytes left from a longer previous chunk do not feed the hashes.
  std::fill(t.buffer.begin() + static_cast<std::ptrdiff_t>(chunk.size()), t.buffer.end(), 0);
  LsbBitWriter bits(out);
  ChunkCompressor(t, chunk.size(), bits).run();
  // Pads to a byte boundary, where the next chunk's length word begins.
  bits.align();
}

}  // namespace

std::optional<Bytes> compress(ByteView source) {
  if (source.size() < kMinSource || source.size() > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  Tables tables;
  // Eight placeholder bytes; S and T are written once the last chunk is done.
  Bytes out(kHeader);
  out.reserve(source.size());
  for (std::size_t off = 0; off < source.size(); off += kMaxChunk) {
    compress_chunk(tables, source.subspan(off, std::min(kMaxChunk, source.size() - off)), out);
    // Gives up as soon as the output passes the source size, without coding the remaining chunks.
    if (out.size() > source.size()) return std::nullopt;
  }
  put_u32(out, 0, static_cast<std::uint32_t>(out.size()));
  put_u32(out, 4, static_cast<std::uint32_t>(source.size()));
  return out;
}

}  // namespace zel::crush

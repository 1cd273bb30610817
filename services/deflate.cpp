// One pass over the input. At each position the bucket of its next 3 bytes is searched for an
// earlier position less than 32768 bytes back with the same 3 bytes; the match found is
// extended up to 258 bytes. The position where each step began is then stored in its bucket,
// in a slot chosen by the bytes that follow the step.
#include "services/deflate.h"

#include <array>

#include "services/deflate_symbols.h"
#include "services/lsb_bit_writer.h"

namespace zel::deflate {
namespace {

using deflate_symbols::kDistances;
using deflate_symbols::kLengths;

// Marks an unused table slot and, as find's result, the absence of a candidate.
constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
constexpr std::size_t kBuckets = 1024;
constexpr std::size_t kWays = 4;
// find accepts p - c only up to this value, one less than the 32768 that deflate distances allow.
constexpr std::size_t kMaxDistance = 32767;

struct Code {
  std::uint16_t bits;  // already bit-reversed, ready for the LSB-first writer
  std::uint8_t length;
};

// Huffman codes are defined most significant bit first, but the writer is LSB-first; for example,
// 110 over 3 bits becomes 011.
constexpr std::uint16_t reversed(std::uint32_t code, int length) {
  std::uint32_t r = 0;
  for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
  return static_cast<std::uint16_t>(r);
}

// The fixed literal/length code of RFC 1951, 3.2.6.
constexpr std::array<Code, 288> make_fixed_codes() {
  // Symbols 0-143 take 8 bits from 0x30, 144-255 take 9 bits from 0x190, 256-279 take 7 bits from
  // 0, and 280-287 take 8 bits from 0xC0; for example, byte 65 is coded as 0x71.
  std::array<Code, 288> codes{};
  for (std::uint32_t s = 0; s < 288; ++s) {
    if (s < 144) codes[s] = {reversed(0x30 + s, 8), 8};
    else if (s < 256) codes[s] = {reversed(0x190 + s - 144, 9), 9};
    else if (s < 280) codes[s] = {reversed(s - 256, 7), 7};
    else codes[s] = {reversed(0xC0 + s - 280, 8), 8};
  }
  return codes;
}

constexpr std::array<Code, 288> kFixedCodes = make_fixed_codes();

// Maps each length from 3 to 258 to its index in kLengths; entries 0-2 are unused. Length 20 falls
// in {19, 2}, which is index 12, symbol 269.
constexpr std::array<std::uint8_t, 259> make_length_symbols() {
  std::array<std::uint8_t, 259> table{};
  for (std::size_t i = 0; i < kLengths.size(); ++i) {
    const std::size_t span = i + 1 < kLengths.size() ? kLengths[i + 1].base : 259;
    for (std::size_t len = kLengths[i].base; len < span && len < 259; ++len)
      table[len] = static_cast<std::uint8_t>(i);
  }
  table[258] = static_cast<std::uint8_t>(kLengths.size() - 1);
  return table;
}

constexpr std::array<std::uint8_t, 259> kLengthSymbols = make_length_symbols();

// Binary search for the last entry whose base is at most distance. Distance 100 lies between bases
// 97 and 129, giving symbol 13 with 3 in its 5 extra bits.
int distance_symbol(std::uint32_t distance) {
  int lo = 0;
  int hi = static_cast<int>(kDistances.size()) - 1;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (kDistances[static_cast<std::size_t>(mid)].base <= distance) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// Mixes the 24-bit value and keeps the low 10 bits, selecting one of the 1024 buckets.
std::uint32_t bucket_of(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x & 0x3FFu;
}

class Compressor {
 public:
  Compressor(ByteView input, Bytes& out) : in_(input), bits_(out) { table_.fill(kEmpty); }

  void run() {
    // BTYPE 01 is written as the value 1 in two LSB-first bits. Empty input yields only this
    // header and the end-of-block code.
    bits_.put(1, 1);  // BFINAL
    bits_.put(1, 2);  // BTYPE fixed Huffman
    std::size_t p = 0;
    while (p < in_.size()) p = step(p);
    put_symbol(deflate_symbols::kEndOfBlock);
    bits_.align();
  }

 private:
  std::uint32_t three_bytes(std::size_t p) const {
    // Bytes past the end read as 0, so the slot choice in step also works at the end of the input.
    const auto at = [&](std::size_t i) { return i < in_.size() ? std::uint32_t{in_[i]} : 0u; };
    return (at(p) << 16) | (at(p + 1) << 8) | at(p + 2);
  }

  // Codes the token at p and returns the position after it.
  std::size_t step(std::size_t p) {
    const bool hashable = p + 3 <= in_.size();
    const std::size_t bucket = hashable ? bucket_of(three_bytes(p)) * kWays : 0;
    std::size_t next = p + 1;
    // Positions 0-2 never search for a match.
    const std::uint32_t candidate = (p >= 3 && p + 2 < in_.size()) ? find(bucket, p) : kEmpty;
    if (candidate != kEmpty) {
      const std::size_t length = match_length(candidate, p);
      put_match(length, p - candidate);
      next = p + length;
    } else {
      put_symbol(in_[p]);
    }
    // Only the position where a step began is stored, not the positions inside a match. The way is
    // picked by the three bytes at next and overwrites whatever that way held.
    if (hashable) {
      const std::uint32_t y = three_bytes(next);
      table_[bucket + (((y >> 14) - y) & 3u)] = static_cast<std::uint32_t>(p);
    }
    return next;
  }

  std::uint32_t find(std::size_t bucket, std::size_t p) const {
    for (std::size_t way = 0; way < kWays; ++way) {
      const std::uint32_t c = table_[bucket + way];
      if (c == kEmpty || c >= p || p - c > kMaxDistance) continue;
      // Different byte triples can share a bucket, so the three bytes are compared before a
      // candidate is taken.
      if (in_[c] == in_[p] && in_[c + 1] == in_[p + 1] && in_[c + 2] == in_[p + 2]) return c;
    }
    return kEmpty;
  }

  std::size_t match_length(std::size_t c, std::size_t p) const {
    // Starts at 3 because find verified those bytes; the matched run may overlap p, as deflate
    // permits.
    std::size_t length = 3;
    while (length < deflate_symbols::kMaxMatch && p + length < in_.size() &&
           in_[c + length] == in_[p + length])
      ++length;
    return length;
  }

  void put_symbol(int symbol) {
    const Code& code = kFixedCodes[static_cast<std::size_t>(symbol)];
    bits_.put(code.bits, code.length);
  }

  void put_match(std::size_t length, std::size_t distance) {
    const std::size_t ls = kLengthSymbols[length];
    put_symbol(deflate_symbols::kFirstLengthSymbol + static_cast<int>(ls));
    bits_.put(static_cast<std::uint32_t>(length - kLengths[ls].base), kLengths[ls].extra_bits);
    const int ds = distance_symbol(static_cast<std::uint32_t>(distance));
    const auto& range = kDistances[static_cast<std::size_t>(ds)];
    // Distance codes in a fixed block are 5-bit codes, reversed like the Huffman codes, while
    // their extra bits go out as they are.
    bits_.put(reversed(static_cast<std::uint32_t>(ds), 5), 5);
    bits_.put(static_cast<std::uint32_t>(distance - range.base), range.extra_bits);
  }

  ByteView in_;
  LsbBitWriter bits_;
  std::array<std::uint32_t, kBuckets * kWays> table_;
};

}  // namespace

void compress_into(ByteView input, Bytes& out) {
  // Appends after whatever out already holds, so a zlib or gzip header written first stays in
  // place. The reservation covers the input plus an eighth of it plus 16 bytes.
  out.reserve(out.size() + input.size() + input.size() / 8 + 16);
  Compressor(input, out).run();
}

Bytes compress(ByteView input) {
  Bytes out;
  compress_into(input, out);
  return out;
}

}  // namespace zel::deflate

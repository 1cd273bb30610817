// Block-by-block decoding. The bit reader holds up to 64 buffered bits; a read that needs
// more bits than remain means the input ended, which ends decoding with the bytes produced so
// far. Every decoded symbol and length is checked against its alphabet before it is used.
#include "services/inflate.h"

#include <endian.h>

#include <array>
#include <cstring>

#include "services/deflate_symbols.h"
#include "services/huffman_table.h"

namespace zel::inflate {
namespace {

using deflate_symbols::kDistances;
using deflate_symbols::kLengths;

// How a block ended short of its end-of-block symbol.
enum class Outcome { done, input_ended, failed };

class BitReader {
 public:
  explicit BitReader(ByteView input) : p_(input.data()), end_(input.data() + input.size()) {}

  bool has(int n) {
    if (count_ < n) refill();
    return count_ >= n;
  }
  // The next n buffered bits (zero past the end of the input); n at most 32.
  std::uint32_t peek(int n) {
    if (count_ < n) refill();
    return static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << n) - 1));
  }
  // The whole buffer after making sure it holds at least n bits where the input has them; the
  // bits past the input's end are zero.
  std::uint64_t window(int n) {
    if (count_ < n) refill();
    return buffer_;
  }
  void drop(int n) {
    buffer_ >>= n;
    count_ -= n;
  }
  bool read(int n, std::uint32_t& value) {
    if (!has(n)) return false;
    value = peek(n);
    drop(n);
    return true;
  }
  // Drops the bits of a partial byte, then hands the whole buffered bytes back to the input.
  void to_byte_boundary() {
    drop(count_ % 8);
    p_ -= count_ / 8;
    buffer_ = 0;
    count_ = 0;
  }
  std::size_t bytes_left() const { return static_cast<std::size_t>(end_ - p_); }
  const std::uint8_t* take(std::size_t n) {
    const std::uint8_t* at = p_;
    p_ += n;
    return at;
  }

 private:
  // Tops the buffer up to at least 56 bits: eight bytes in one load while they are there, one
  // by one near the end of the input.
  void refill() {
    if (end_ - p_ >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p_, sizeof word);
      buffer_ |= le64toh(word) << count_;
      p_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ <= 56 && p_ < end_) {
      buffer_ |= std::uint64_t{*p_++} << count_;
      count_ += 8;
    }
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
  std::uint64_t buffer_ = 0;
  int count_ = 0;
};

constexpr std::array<std::uint8_t, 19> kCodeLengthOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                        11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr int kLiteralSymbols = 288;
constexpr int kDistanceSymbols = 32;
constexpr int kLongestCode = 15;
// Root bits of the decoding tables: most literal/length and distance codes decode in one load.
constexpr int kLiteralRootBits = 10;
constexpr int kDistanceRootBits = 8;
constexpr int kCodeLengthRootBits = 7;

class Decoder {
 public:
  Decoder(ByteView input, Bytes& out, std::size_t max_output)
      : bits_(input), out_(out), max_output_(max_output) {}

  Status run() {
    for (;;) {
      std::uint32_t header = 0;
      if (!bits_.read(3, header)) return Status::ok;
      const Outcome o = block(header >> 1);
      if (o == Outcome::input_ended) return Status::ok;
      if (o == Outcome::failed) return status_;
      if (header & 1u) return Status::ok;
    }
  }

 private:
  Outcome fail(Status s) {
    status_ = s;
    return Outcome::failed;
  }

  Outcome block(std::uint32_t type) {
    switch (type) {
      case 0: return stored();
      case 1: return fixed();
      case 2: return dynamic();
      default: return fail(Status::bad_block_type);
    }
  }

  Outcome stored() {
    bits_.to_byte_boundary();
    std::uint32_t len = 0;
    std::uint32_t nlen = 0;
    if (!bits_.read(16, len) || !bits_.read(16, nlen)) return Outcome::input_ended;
    if ((len ^ 0xFFFFu) != nlen) return fail(Status::format);
    bits_.to_byte_boundary();
    if (bits_.bytes_left() < len) return fail(Status::stored_past_input);
    if (out_.size() + len > max_output_) return fail(Status::too_large);
    const std::uint8_t* from = bits_.take(len);
    out_.insert(out_.end(), from, from + len);
    return Outcome::done;
  }

  Outcome fixed() {
    std::array<std::uint8_t, kLiteralSymbols + kDistanceSymbols> lengths{};
    for (int s = 0; s < kLiteralSymbols; ++s)
      lengths[static_cast<std::size_t>(s)] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    for (int s = 0; s < kDistanceSymbols; ++s)
      lengths[static_cast<std::size_t>(kLiteralSymbols + s)] = 5;
    return codes(std::span(lengths).first(kLiteralSymbols),
                 std::span(lengths).subspan(kLiteralSymbols));
  }

  Outcome dynamic() {
    std::uint32_t hlit = 0;
    std::uint32_t hdist = 0;
    std::uint32_t hclen = 0;
    if (!bits_.read(5, hlit) || !bits_.read(5, hdist) || !bits_.read(4, hclen))
      return Outcome::input_ended;
    hlit += 257;
    hdist += 1;
    hclen += 4;
    std::array<std::uint8_t, 19> cl_lengths{};
    for (std::uint32_t i = 0; i < hclen; ++i) {
      std::uint32_t v = 0;
      if (!bits_.read(3, v)) return Outcome::input_ended;
      cl_lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(v);
    }
    HuffmanTable cl_table(kCodeLengthRootBits);
    if (!cl_table.build(cl_lengths)) return fail(Status::format);
    std::array<std::uint8_t, kLiteralSymbols + kDistanceSymbols> lengths{};
    const Outcome o = code_lengths(cl_table, std::span(lengths).first(hlit + hdist));
    if (o != Outcome::done) return o;
    return codes(std::span(lengths).first(hlit), std::span(lengths).subspan(hlit, hdist));
  }

  Outcome code_lengths(const HuffmanTable& table, std::span<std::uint8_t> lengths) {
    std::size_t i = 0;
    while (i < lengths.size()) {
      int symbol = 0;
      const Outcome o = decode(table, symbol);
      if (o != Outcome::done) return o;
      if (symbol < 16) {
        lengths[i++] = static_cast<std::uint8_t>(symbol);
        continue;
      }
      std::uint8_t value = 0;
      std::uint32_t repeat = 0;
      if (symbol == 16) {
        if (i == 0) return fail(Status::format);
        value = lengths[i - 1];
        if (!bits_.read(2, repeat)) return Outcome::input_ended;
        repeat += 3;
      } else if (symbol == 17) {
        if (!bits_.read(3, repeat)) return Outcome::input_ended;
        repeat += 3;
      } else {
        if (!bits_.read(7, repeat)) return Outcome::input_ended;
        repeat += 11;
      }
      if (i + repeat > lengths.size()) return fail(Status::format);
      for (std::uint32_t k = 0; k < repeat; ++k) lengths[i++] = value;
    }
    return Outcome::done;
  }

  Outcome codes(std::span<const std::uint8_t> literal_lengths,
                std::span<const std::uint8_t> distance_lengths) {
    if (!literals_.build(literal_lengths) || !distances_.build(distance_lengths))
      return fail(Status::format);
    return symbols(literals_, distances_);
  }

  Outcome decode(const HuffmanTable& table, int& symbol) {
    const HuffmanTable::Entry e = table.lookup(bits_.window(kLongestCode));
    if (e.kind != HuffmanTable::kSymbol)
      return bits_.has(kLongestCode) ? fail(Status::format) : Outcome::input_ended;
    if (!bits_.has(e.length)) return Outcome::input_ended;
    bits_.drop(e.length);
    symbol = e.value;
    return Outcome::done;
  }

  Outcome symbols(const HuffmanTable& literals, const HuffmanTable& distances) {
    for (;;) {
      int symbol = 0;
      Outcome o = decode(literals, symbol);
      if (o != Outcome::done) return o;
      if (symbol < deflate_symbols::kEndOfBlock) {
        if (out_.size() >= max_output_) return fail(Status::too_large);
        out_.push_back(static_cast<std::uint8_t>(symbol));
        continue;
      }
      if (symbol == deflate_symbols::kEndOfBlock) return Outcome::done;
      o = match(symbol, distances);
      if (o != Outcome::done) return o;
    }
  }

  Outcome match(int length_symbol, const HuffmanTable& distances) {
    const std::size_t li = static_cast<std::size_t>(length_symbol - deflate_symbols::kFirstLengthSymbol);
    if (li >= kLengths.size()) return fail(Status::format);
    std::uint32_t extra = 0;
    if (!bits_.read(kLengths[li].extra_bits, extra)) return Outcome::input_ended;
    const std::size_t length = kLengths[li].base + extra;
    int ds = 0;
    const Outcome o = decode(distances, ds);
    if (o != Outcome::done) return o;
    if (static_cast<std::size_t>(ds) >= kDistances.size()) return fail(Status::format);
    const auto& range = kDistances[static_cast<std::size_t>(ds)];
    if (!bits_.read(range.extra_bits, extra)) return Outcome::input_ended;
    const std::size_t distance = range.base + extra;
    if (distance > out_.size()) return fail(Status::bad_distance);
    if (out_.size() + length > max_output_) return fail(Status::too_large);
    const std::size_t at = out_.size();
    out_.resize(at + length);
    // Byte by byte: a match may overlap the bytes it produces (distance below length).
    std::uint8_t* to = out_.data() + at;
    const std::uint8_t* from = to - distance;
    for (std::size_t k = 0; k < length; ++k) to[k] = from[k];
    return Outcome::done;
  }

  BitReader bits_;
  HuffmanTable literals_{kLiteralRootBits};
  HuffmanTable distances_{kDistanceRootBits};
  Bytes& out_;
  std::size_t max_output_;
  Status status_ = Status::ok;
};

}  // namespace

Status decompress(ByteView input, Bytes& output, std::size_t max_output) {
  output.clear();
  return Decoder(input, output, max_output).run();
}

}  // namespace zel::inflate

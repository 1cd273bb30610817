// Block-by-block decoding. The bit reader holds up to 64 buffered bits; a read that needs
// more bits than remain means the input ended, which ends decoding with the bytes produced so
// far. Every decoded symbol and length is checked against its alphabet before it is used.
// While eight input bytes and room for a whole match remain, a symbol decodes from one refill
// with no per-read checks (a literal/length code with its extra bits and a distance code with
// its extra bits take at most 48 of the 56 bits a refill guarantees); near either end the
// checked step runs instead. The output vector is grown ahead of the bytes written, with a
// little slack that lets matches copy eight bytes at a time, and cut to the bytes written when
// decoding ends.
#include "services/inflate.h"

#include <endian.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "services/deflate_symbols.h"
#include "services/huffman_table.h"

namespace zel::inflate {
namespace {

using deflate_symbols::kDistances;
using deflate_symbols::kLengths;

// How a step ended: `more` after a literal or match, `done` at a block's end, or short of it.
enum class Outcome { more, done, input_ended, failed };

class BitReader {
 public:
  static constexpr int kWideBits = 56;

  explicit BitReader(ByteView input) : p_(input.data()), end_(input.data() + input.size()) {}

  bool has(int n) {
    if (count_ < n) refill();
    return count_ >= n;
  }
  // True while a refill loads eight bytes at once, so the buffer then holds at least 56 bits.
  bool wide() const { return end_ - p_ >= 8; }
  // The buffer holding at least 56 bits; only while wide().
  std::uint64_t fill_wide() {
    if (count_ < kWideBits) refill();
    return buffer_;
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
  std::uint64_t buffer() const { return buffer_; }
  // The next n buffered bits, dropped; the caller knows the buffer holds them.
  std::uint32_t take_bits(int n) {
    const auto v = static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << n) - 1));
    drop(n);
    return v;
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

// The output written through a cursor: the vector is kept longer than the bytes written (the
// tail beyond the cursor is scratch), so a write needs no size check once room() was made.
class Output {
 public:
  // Bytes a match may write past its end when copied eight at a time.
  static constexpr std::size_t kSlack = 8;

  explicit Output(Bytes& bytes) : bytes_(bytes) { bytes_.clear(); }
  ~Output() { bytes_.resize(size_); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  std::size_t size() const { return size_; }
  // Makes room for n more bytes and the slack.
  void reserve(std::size_t n) {
    const std::size_t need = size_ + n + kSlack;
    if (need > bytes_.size()) bytes_.resize(std::max({need, 2 * bytes_.size(), std::size_t{4096}}));
  }
  std::size_t room() const { return bytes_.size() - size_; }
  void put(std::uint8_t b) { bytes_[size_++] = b; }
  void append(const std::uint8_t* from, std::size_t n) {
    std::memcpy(bytes_.data() + size_, from, n);
    size_ += n;
  }
  // Copies `length` bytes from `distance` back (1 <= distance <= size()); room() must hold
  // length + kSlack. The copy runs forward, so a match overlapping its own output repeats it.
  void repeat(std::size_t distance, std::size_t length) {
    std::uint8_t* to = bytes_.data() + size_;
    const std::uint8_t* from = to - distance;
    size_ += length;
    if (distance >= kSlack) {
      for (std::size_t k = 0; k < length; k += kSlack) std::memcpy(to + k, from + k, kSlack);
    } else if (distance == 1) {
      std::memset(to, *from, length);
    } else {
      for (std::size_t k = 0; k < length; ++k) to[k] = from[k];
    }
  }

 private:
  Bytes& bytes_;
  std::size_t size_ = 0;
};

constexpr std::array<std::uint8_t, 19> kCodeLengthOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                        11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr int kLiteralSymbols = 288;
constexpr int kDistanceSymbols = 32;
constexpr int kLongestCode = 15;
constexpr std::size_t kLongestMatch = 258;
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
    out_.reserve(len);
    out_.append(bits_.take(len), len);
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
      out_.reserve(kLongestMatch);
      const Outcome o =
          bits_.wide() ? quick_run(literals, distances) : checked_symbol(literals, distances);
      if (o != Outcome::more) return o;
    }
  }

  // One symbol and, for a length, its match, every read checked against the input's end.
  // Answers `more` after a literal or match, `done` at the end of the block.
  Outcome checked_symbol(const HuffmanTable& literals, const HuffmanTable& distances) {
    int symbol = 0;
    const Outcome o = decode(literals, symbol);
    if (o != Outcome::done) return o;
    if (symbol < deflate_symbols::kEndOfBlock) return literal(symbol);
    if (symbol == deflate_symbols::kEndOfBlock) return Outcome::done;
    return match(symbol, distances);
  }

  // Symbols while a wide refill holds every bit a symbol and its match need and the output has
  // room for a whole match; `more` when either runs short.
  Outcome quick_run(const HuffmanTable& literals, const HuffmanTable& distances) {
    while (bits_.wide() && out_.room() >= kLongestMatch + Output::kSlack) {
      const HuffmanTable::Entry e = literals.lookup(bits_.fill_wide());
      if (e.kind != HuffmanTable::kSymbol) return fail(Status::format);
      bits_.drop(e.length);
      if (e.value < deflate_symbols::kEndOfBlock) {
        if (literal(e.value) != Outcome::more) return Outcome::failed;
        continue;
      }
      if (e.value == deflate_symbols::kEndOfBlock) return Outcome::done;
      const std::size_t li =
          static_cast<std::size_t>(e.value - deflate_symbols::kFirstLengthSymbol);
      if (li >= kLengths.size()) return fail(Status::format);
      const std::size_t length = kLengths[li].base + bits_.take_bits(kLengths[li].extra_bits);
      const HuffmanTable::Entry d = distances.lookup(bits_.buffer());
      if (d.kind != HuffmanTable::kSymbol) return fail(Status::format);
      bits_.drop(d.length);
      if (d.value >= kDistances.size()) return fail(Status::format);
      const auto& range = kDistances[d.value];
      if (copy(range.base + bits_.take_bits(range.extra_bits), length) != Outcome::more)
        return Outcome::failed;
    }
    return Outcome::more;
  }

  Outcome literal(int symbol) {
    if (out_.size() >= max_output_) return fail(Status::too_large);
    out_.put(static_cast<std::uint8_t>(symbol));
    return Outcome::more;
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
    return copy(range.base + extra, length);
  }

  Outcome copy(std::size_t distance, std::size_t length) {
    if (distance > out_.size()) return fail(Status::bad_distance);
    if (out_.size() + length > max_output_) return fail(Status::too_large);
    out_.repeat(distance, length);
    return Outcome::more;
  }

  BitReader bits_;
  HuffmanTable literals_{kLiteralRootBits};
  HuffmanTable distances_{kDistanceRootBits};
  Output out_;
  std::size_t max_output_;
  Status status_ = Status::ok;
};

}  // namespace

Status decompress(ByteView input, Bytes& output, std::size_t max_output) {
  return Decoder(input, output, max_output).run();
}

}  // namespace zel::inflate

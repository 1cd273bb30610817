// The imaging layer: decoding PNG, JPEG, BMP, GIF and TIFF data held in memory into 32-bit
// pixels, and encoding pixels into those containers, all in memory (no temporary file).
//
// Pixels are row-major, one 32-bit value each: B in bits 0-7, G in 8-15, R in 16-23 and the
// stored alpha in 24-31 (255 opaque, 0 fully transparent, never premultiplied), so that their
// bytes in memory are B, G, R, alpha.
//
// Invariants kept by every decoder:
// - A side above kMaxSide or more than kMaxPixels pixels is refused from the header, before any
//   pixel memory is allocated; sizes are computed in 64 bits.
// - No library prints or ends the process: every library error comes back as "undecodable"
//   (an empty optional) and every library message is dropped.
// - A decoded image has two non-zero sides.
// Encoders give the whole encoded file or nothing: a failing encoder never yields a part.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zel::platform::imaging {

using ByteSpan = std::span<const std::uint8_t>;
using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint64_t kMaxSide = 65535;
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 27;

// Container format ids, as the datatype numbers them.
enum class Format : int { bmp = 0, png = 1, gif = 2, jpeg = 3, tiff = 4 };
inline constexpr int kFormatCount = 5;

struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> data;
};

inline constexpr std::uint32_t pack(std::uint32_t r, std::uint32_t g, std::uint32_t b,
                                    std::uint32_t alpha) {
  return b | (g << 8) | (r << 16) | (alpha << 24);
}
inline constexpr std::uint8_t red(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 16); }
inline constexpr std::uint8_t green(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 8); }
inline constexpr std::uint8_t blue(std::uint32_t p) { return static_cast<std::uint8_t>(p); }
inline constexpr std::uint8_t alpha(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 24); }

// Both sides at least 1, at most kMaxSide, and their product at most kMaxPixels.
bool size_allowed(std::uint64_t width, std::uint64_t height);
// Sizes `pixels` to width x height, every pixel `fill`; false (nothing allocated) when the size is
// not allowed or the memory cannot be had.
bool allocate(Pixels& pixels, std::uint64_t width, std::uint64_t height, std::uint32_t fill);

// The format whose signature starts the data, if any.
std::optional<Format> sniff(ByteSpan data);
// Whether the format's codec library can be had (BMP needs none), loading it on the first ask:
// without it the format neither decodes nor encodes.
bool codec_present(Format format);
// The first image (frame, page) of the data; empty when the signature is unknown or the data
// cannot be decoded.
std::optional<Pixels> decode(ByteSpan data);
// The encoded file; empty when the encoder fails. The image has two non-zero sides.
std::optional<Bytes> encode(const Pixels& pixels, Format format);

}  // namespace zel::platform::imaging

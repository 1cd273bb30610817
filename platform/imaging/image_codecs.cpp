// Format detection by signature, the codecs' libraries, and the dispatch to the per-format
// decoders and encoders.
#include "platform/imaging/image_codecs.h"

#include <cstring>
#include <new>

#include "platform/imaging/image_formats.h"
#include "platform/imaging/image_libraries.h"

namespace zel::platform::imaging {

namespace {

// The length is passed rather than measured because the TIFF signatures contain a zero byte. The
// size test comes first, so memcmp never reads past a span shorter than the signature, and such a
// span matches nothing.
bool starts_with(ByteSpan data, const char* signature, std::size_t length) {
  return data.size() >= length && std::memcmp(data.data(), signature, length) == 0;
}

}  // namespace

// The side caps are checked before the product, so the 64-bit multiply stays below 2^32 and cannot
// overflow. For example, 65535 x 65535 passes both side checks but exceeds kMaxPixels (2^27 =
// 134217728) and is refused, while 16384 x 8192 = 2^27 is allowed.
bool size_allowed(std::uint64_t width, std::uint64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
         width * height <= kMaxPixels;
}

// The size check runs before assign, so the casts to size_t and uint32_t cannot truncate. Width
// and height are set only after the buffer is filled, so a false return leaves them as they were.
bool allocate(Pixels& pixels, std::uint64_t width, std::uint64_t height, std::uint32_t fill) {
  if (!size_allowed(width, height)) return false;
  try {
    pixels.data.assign(static_cast<std::size_t>(width * height), fill);
  } catch (const std::bad_alloc&) {
    return false;
  }
  pixels.width = static_cast<std::uint32_t>(width);
  pixels.height = static_cast<std::uint32_t>(height);
  return true;
}

// The five formats' signatures begin with different bytes (0x89, 0xFF, 'B', 'G', 'I' or 'M'), so
// at most one test matches; data shorter than a signature never matches it.
std::optional<Format> sniff(ByteSpan data) {
  if (starts_with(data, "\x89PNG", 4)) return Format::png;
  if (starts_with(data, "\xFF\xD8\xFF", 3)) return Format::jpeg;
  if (starts_with(data, "BM", 2)) return Format::bmp;
  if (starts_with(data, "GIF87a", 6) || starts_with(data, "GIF89a", 6)) return Format::gif;
  if (starts_with(data, "II*\0", 4) || starts_with(data, "MM\0*", 4)) return Format::tiff;
  return std::nullopt;
}

// BMP reports true because it is coded without a library. The other cases go through the loader,
// so asking can load the library. The final return is reached only by a value outside the five
// enumerators.
bool codec_present(Format format) {
  switch (format) {
    case Format::png: return png_library() != nullptr;
    case Format::jpeg: return jpeg_library() != nullptr;
    case Format::bmp: return true;
    case Format::gif: return gif_library() != nullptr;
    case Format::tiff: return tiff_library() != nullptr;
  }
  return false;
}

// Sniffing first means an unknown signature returns empty without loading any library. It also
// means each decoder receives data that already starts with its own signature.
std::optional<Pixels> decode(ByteSpan data) {
  const std::optional<Format> format = sniff(data);
  if (!format) return std::nullopt;
  switch (*format) {
    case Format::png: return decode_png(data);
    case Format::jpeg: return decode_jpeg(data);
    case Format::bmp: return decode_bmp(data);
    case Format::gif: return decode_gif(data);
    case Format::tiff: return decode_tiff(data);
  }
  return std::nullopt;
}

// A zero-sized image is refused before any encoder runs. A bad_alloc thrown while an encoder
// builds its output is caught and turned into an empty result.
std::optional<Bytes> encode(const Pixels& pixels, Format format) {
  if (pixels.width == 0 || pixels.height == 0) return std::nullopt;
  try {
    switch (format) {
      case Format::png: return encode_png(pixels);
      case Format::jpeg: return encode_jpeg(pixels);
      case Format::bmp: return encode_bmp(pixels);
      case Format::gif: return encode_gif(pixels);
      case Format::tiff: return encode_tiff(pixels);
    }
  } catch (const std::bad_alloc&) {
  }
  return std::nullopt;
}

}  // namespace zel::platform::imaging

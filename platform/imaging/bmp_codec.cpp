// BMP, read and written here. The decoder takes the core (12-byte) and the 40- to 124-byte
// information headers; 1, 4 and 8 bits with a palette, RLE8 and RLE4; 16 and 32 bits plain or
// with bit masks; 24 bits; rows bottom-up or (negative height, not with RLE) top-down. 32-bit
// plain pixels are opaque unless a V4/V5 header gives an alpha mask. Pixels that an RLE stream
// leaves unwritten take palette entry 0. Data ending before the pixels it declares is
// undecodable.
//
// The encoder writes 32 bits with bit masks and a V5 header holding the alpha mask, rows
// bottom-up: the bytes of a row are the pixels' own memory bytes.
#include <bit>
#include <cstring>

#include "platform/imaging/image_formats.h"

namespace zel::platform::imaging {

namespace {

// These are the BMP compression field values that read_layout accepts.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;
constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kV5Header = 124;

std::uint32_t u16_at(ByteSpan d, std::size_t at) {
  // All multi-byte fields are little-endian. For example, bytes 0x34 0x12 give 0x1234.
  return static_cast<std::uint32_t>(d[at] | (d[at + 1] << 8));
}
std::uint32_t u32_at(ByteSpan d, std::size_t at) {
  return u16_at(d, at) | (u16_at(d, at + 2) << 16);
}

// One colour channel described by a bit mask, scaled to 0..255.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    // shift is the mask's lowest set bit and max the mask's value once shifted down. For example,
    // mask 0x7C00 gives shift 10 and max 31.
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  std::uint32_t get(std::uint32_t v) const {
    if (max == 0) return 0;
    const std::uint32_t raw = (v & mask) >> shift;
    // A channel of 8 or more bits keeps its top 8 bits; a 10-bit channel (max 1023) is shifted
    // right by 2. Narrower channels are scaled: a 5-bit raw 16 gives 16*255/31 = 131, and 31 gives
    // 255.
    if (max >= 255) return raw >> (std::bit_width(max) - 8);
    return raw * 255 / max;
  }
};

struct Layout {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  bool top_down = false;
  std::uint32_t bits = 0;
  std::uint32_t compression = kRgb;
  Channel r, g, b, a;
  bool has_alpha = false;
  std::vector<std::uint32_t> palette;
  std::size_t pixel_offset = 0;
};

bool read_layout(ByteSpan d, Layout& l) {
  if (d.size() < kFileHeader + 12) return false;
  // The pixel offset is read from byte 10 of the file header, and the information header's size
  // from byte 14.
  l.pixel_offset = u32_at(d, 10);
  const std::uint32_t header = u32_at(d, kFileHeader);
  const std::size_t h = kFileHeader;
  std::size_t palette_at = h + header;
  std::uint32_t entry = 4;
  std::uint32_t colours = 0;
  // The 12-byte core header holds 16-bit width and height and a palette of 3-byte entries. It has
  // no compression field, so compression stays kRgb.
  if (header == 12) {
    l.width = u16_at(d, h + 4);
    l.height = u16_at(d, h + 6);
    l.bits = u16_at(d, h + 10);
    entry = 3;
  } else {
    if (header < 40 || header > kV5Header || d.size() < h + header) return false;
    const auto w = static_cast<std::int32_t>(u32_at(d, h + 4));
    const auto ht = static_cast<std::int32_t>(u32_at(d, h + 8));
    if (w <= 0 || ht == 0 || ht == INT32_MIN) return false;
    l.width = static_cast<std::uint64_t>(w);
    l.top_down = ht < 0;
    // A negative height means rows are stored top-down; its magnitude is the image height.
    l.height = static_cast<std::uint64_t>(ht < 0 ? -static_cast<std::int64_t>(ht) : ht);
    l.bits = u16_at(d, h + 14);
    l.compression = u32_at(d, h + 16);
    colours = u32_at(d, h + 32);
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::size_t mask_count = 0;
    std::size_t masks_at = h + 40;
    // Headers of 52 bytes or more carry the masks themselves (56 or more adds alpha). A 40-byte
    // header with bit fields has the masks after it, which moves the palette by 12 or 16 bytes.
    if (header >= 52) mask_count = header >= 56 ? 4 : 3;
    else if (l.compression == kBitfields) mask_count = 3, palette_at += 12;
    else if (l.compression == kAlphaBitfields) mask_count = 4, palette_at += 16;
    if (d.size() < masks_at + 4 * mask_count) return false;
    for (std::size_t i = 0; i < mask_count; ++i) masks[i] = u32_at(d, masks_at + 4 * i);
    const bool bitfields = l.compression == kBitfields || l.compression == kAlphaBitfields;
    if (bitfields) {
      if (l.bits != 16 && l.bits != 32) return false;
      l.r = Channel(masks[0]), l.g = Channel(masks[1]), l.b = Channel(masks[2]);
      l.a = Channel(masks[3]);
      l.has_alpha = masks[3] != 0;
    } else if (l.compression == kRgb && l.bits == 32 && header >= 108 && masks[3] != 0) {
      l.a = Channel(masks[3]);
      l.has_alpha = true;
    }
    if (l.compression == kRle8 && l.bits != 8) return false;
    if (l.compression == kRle4 && l.bits != 4) return false;
    if (l.compression != kRgb && l.compression != kRle8 && l.compression != kRle4 && !bitfields) {
      return false;
    }
    // RLE data is only accepted bottom-up, matching decode_rle's row mapping.
    if ((l.compression == kRle8 || l.compression == kRle4) && l.top_down) return false;
  }
  if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 16 && l.bits != 24 && l.bits != 32) {
    return false;
  }
  // Plain 16 and 32-bit pixels use the fixed 5-5-5 and 8-8-8 channel masks.
  if (l.compression == kRgb && l.bits == 16) {
    l.r = Channel(0x7C00), l.g = Channel(0x03E0), l.b = Channel(0x001F);
  } else if (l.compression == kRgb && l.bits == 32) {
    l.r = Channel(0x00FF0000), l.g = Channel(0x0000FF00), l.b = Channel(0x000000FF);
  }
  if (!size_allowed(l.width, l.height)) return false;
  if (l.bits <= 8) {
    const std::uint32_t most = 1u << l.bits;
    // A colour count of 0, or more than the bit depth allows, means the full 2^bits palette. For
    // example, 4 bits with 0 gives 16 entries.
    if (colours == 0 || colours > most) colours = most;
    if (palette_at + static_cast<std::uint64_t>(colours) * entry > d.size()) return false;
    l.palette.resize(colours);
    for (std::uint32_t i = 0; i < colours; ++i) {
      const std::size_t at = palette_at + static_cast<std::size_t>(i) * entry;
      // Palette entries are stored blue, green, red, and are made opaque.
      l.palette[i] = pack(d[at + 2], d[at + 1], d[at], 255);
    }
  }
  return l.pixel_offset <= d.size();
}

std::uint32_t colour_of(const Layout& l, std::uint32_t index) {
  // An index beyond the stored palette is shown as opaque black.
  return index < l.palette.size() ? l.palette[index] : pack(0, 0, 0, 255);
}

std::uint32_t masked(const Layout& l, std::uint32_t v) {
  return pack(l.r.get(v), l.g.get(v), l.b.get(v), l.has_alpha ? l.a.get(v) : 255);
}

bool decode_rows(ByteSpan d, const Layout& l, Pixels& p) {
  // Rows are padded to a multiple of 4 bytes. For example, width 3 at 24 bits gives 72 bits,
  // padded to 12 bytes, and width 10 at 1 bit gives 4 bytes.
  const std::uint64_t stride = (l.width * l.bits + 31) / 32 * 4;
  // read_layout already ensured pixel_offset <= size, so the subtraction cannot wrap. Short pixel
  // data fails instead of being read past the end.
  if (stride * l.height > d.size() - l.pixel_offset) return false;
  for (std::uint64_t row = 0; row < l.height; ++row) {
    const std::uint8_t* src = d.data() + l.pixel_offset + row * stride;
    // In bottom-up files, the first stored row becomes the last image row.
    const std::uint64_t y = l.top_down ? row : l.height - 1 - row;
    std::uint32_t* out = p.data.data() + y * l.width;
    for (std::uint64_t x = 0; x < l.width; ++x) {
      switch (l.bits) {
        // The most significant bit is the leftmost pixel; for 4 bits, the high nibble comes first.
        case 1: out[x] = colour_of(l, (src[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: out[x] = colour_of(l, (src[x / 2] >> (x % 2 ? 0 : 4)) & 15); break;
        case 8: out[x] = colour_of(l, src[x]); break;
        case 16: out[x] = masked(l, static_cast<std::uint32_t>(src[2 * x] | (src[2 * x + 1] << 8))); break;
        case 24: out[x] = pack(src[3 * x + 2], src[3 * x + 1], src[3 * x], 255); break;
        default: {
          const std::uint8_t* s = src + 4 * x;
          out[x] = masked(l, static_cast<std::uint32_t>(s[0] | (s[1] << 8) | (s[2] << 16)) |
                                 (static_cast<std::uint32_t>(s[3]) << 24));
        }
      }
    }
  }
  return true;
}

// RLE8 and RLE4: runs and literal groups of palette indexes, rows bottom-up. The stream must
// end with its end-of-bitmap mark; indexes that would land outside the image are dropped.
bool decode_rle(ByteSpan d, const Layout& l, Pixels& p) {
  const bool four = l.compression == kRle4;
  std::size_t at = l.pixel_offset;
  std::uint64_t x = 0, row = 0;
  const auto put = [&](std::uint32_t index) {
    // Indexes outside the image still advance x but are not written.
    if (x < l.width && row < l.height) {
      p.data[(l.height - 1 - row) * l.width + x] = colour_of(l, index);
    }
    ++x;
  };
  while (at + 2 <= d.size()) {
    const std::uint32_t count = d[at], value = d[at + 1];
    at += 2;
    if (count > 0) {
      for (std::uint32_t i = 0; i < count; ++i) {
        // In RLE4, a run alternates the value's high and low nibbles. For example, count 3 and
        // value 0x12 give indexes 1, 2, 1.
        put(four ? (i % 2 ? value & 15 : value >> 4) : value);
      }
      continue;
    }
    if (value == 0) {
      // End of line moves to the start of the next row up.
      x = 0, ++row;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (at + 2 > d.size()) return false;
      // A delta escape skips right by the first byte and up by the second. The skipped pixels keep
      // the fill colour.
      x += d[at], row += d[at + 1];
      at += 2;
    } else {
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      if (at + bytes > d.size()) return false;
      for (std::uint32_t i = 0; i < value; ++i) {
        put(four ? (i % 2 ? d[at + i / 2] & 15 : d[at + i / 2] >> 4) : d[at + i]);
      }
      // Absolute groups are padded to an even byte count. In RLE4, 5 indexes use 3 bytes and are
      // padded to 4.
      at += bytes + (bytes % 2);
    }
    // row may equal the height after the last end-of-line, but a row beyond it fails.
    if (row > l.height) return false;
  }
  // Running out of data without an end-of-bitmap mark fails.
  return false;
}

void put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::optional<Pixels> decode_bmp(ByteSpan data) {
  Layout l;
  if (!read_layout(data, l)) return std::nullopt;
  Pixels p;
  const bool rle = l.compression == kRle8 || l.compression == kRle4;
  // RLE images are first filled with palette entry 0, so pixels the stream never writes take that
  // colour.
  if (!allocate(p, l.width, l.height, rle ? colour_of(l, 0) : 0)) return std::nullopt;
  if (!(rle ? decode_rle(data, l, p) : decode_rows(data, l, p))) return std::nullopt;
  return p;
}

std::optional<Bytes> encode_bmp(const Pixels& pixels) {
  const std::uint64_t image = static_cast<std::uint64_t>(pixels.width) * pixels.height * 4;
  const std::uint64_t offset = kFileHeader + kV5Header;
  // The whole file size must fit the 32-bit size field. For example, 100 by 100 pixels gives 138 +
  // 40000 bytes.
  if (offset + image > UINT32_MAX) return std::nullopt;
  Bytes out;
  out.reserve(static_cast<std::size_t>(offset + image));
  out.push_back('B');
  out.push_back('M');
  // The header fields are written in order: file size, reserved, pixel offset, then the
  // information header. From the header size through the last reserved field, the writes add up to
  // 124 bytes.
  put32(out, static_cast<std::uint32_t>(offset + image));
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(offset));
  put32(out, kV5Header);
  put32(out, pixels.width);
  // A positive height marks the rows as bottom-up, matching the loop below.
  put32(out, pixels.height);
  put16(out, 1);
  put16(out, 32);
  put32(out, kBitfields);
  put32(out, static_cast<std::uint32_t>(image));
  put32(out, 2835);  // 72 dots per inch
  put32(out, 2835);
  // A colour count of 0 and important count of 0 mean no palette.
  put32(out, 0);
  put32(out, 0);
  for (const std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) {
    put32(out, mask);
  }
  put32(out, 0x73524742);  // colour space "sRGB"
  for (int i = 0; i < 12; ++i) put32(out, 0);  // end points and gamma, unused with sRGB
  put32(out, 4);  // rendering intent: pictures
  put32(out, 0);  // no profile
  put32(out, 0);
  put32(out, 0);
  // The loop counts y down from height - 1 to 0, so the last image row is written first. A height
  // of 0 writes no rows.
  for (std::uint32_t y = pixels.height; y-- > 0;) {
    const auto* row = reinterpret_cast<const std::uint8_t*>(pixels.data.data() +
                                                            static_cast<std::size_t>(y) * pixels.width);
    out.insert(out.end(), row, row + static_cast<std::size_t>(pixels.width) * 4);
  }
  return out;
}

}  // namespace zel::platform::imaging

// image! helpers shared with the codecs, the clipboard, the serialisers and the text UI:
// positions, pixel tuples, decoding and encoding entry points, pixel data as bytes.
#include "datatypes/image.h"

#include <cstring>

#include "datatypes/binary.h"
#include "datatypes/constants.h"
#include "datatypes/image_backend.h"
#include "datatypes/pair.h"
#include "datatypes/series_errors.h"
#include "datatypes/series_owner.h"
#include "datatypes/tuple.h"
#include "platform/imaging/image_codecs.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::image {

namespace imaging = platform::imaging;

namespace {

// A view of the binary's bytes from its head to its tail.
imaging::ByteSpan bytes_of(Cell* binary) {
  return {arena::at(binary::head_address(binary)),
          static_cast<std::size_t>(binary::length_from_head(binary))};
}

// The 32-bit value a tuple or integer gives to set_data: a tuple's first four bytes, byte 1
// lowest (the fourth 0 for a 3-byte tuple).
u32 packed_value(const Cell* value) {
  // An integer gives its whole 32-bit value.
  if (type_of(value) == TYPE_INTEGER) return value->data2;
  // A tuple's bytes sit in payload 1. For a 3-byte tuple such as 10.20.30, the top byte is masked
  // so the fourth byte reads 0.
  return tuple::length_of(value) > 3 ? value->data1 : value->data1 & 0x00FFFFFFu;
}

void set_from_binary(Pixels& p, Cell* value, i32 mode) {
  const imaging::ByteSpan bytes = bytes_of(value);
  const std::size_t n = p.data.size();
  if (mode == argb_mode) {
    // Raw memory bytes, capped at 4 bytes per pixel. A longer binary stops at the last pixel, and
    // a shorter one leaves later pixels as they were.
    std::memcpy(p.data.data(), bytes.data(), std::min(bytes.size(), 4 * n));
  } else if (mode == rgb_mode) {
    // Each 3 bytes set one pixel's R, G and B while its stored alpha is kept. Trailing 1 or 2
    // bytes are ignored.
    for (std::size_t i = 0; i < bytes.size() / 3 && i < n; ++i) {
      const u8* t = bytes.data() + 3 * i;
      p.data[i] = (p.data[i] & 0xFF000000u) | imaging::pack(t[0], t[1], t[2], 0);
    }
  } else {
    for (std::size_t i = 0; i < bytes.size() && i < n; ++i) {
      // Each byte is a language alpha, stored as 255 minus it with the colour kept. For example,
      // byte 0 stores 255, which is opaque.
      p.data[i] = (p.data[i] & 0x00FFFFFFu) | (static_cast<u32>(255 - bytes[i]) << 24);
    }
  }
}

void set_from_value(Pixels& p, u32 v, i32 mode) {
  // Byte 0 of v is R, byte 1 is G and byte 2 is B.
  const u32 colour = imaging::pack(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, 0);
  for (u32& pixel : p.data) {
    // In argb mode, v's fourth byte is the language alpha. In alpha mode, only v's lowest byte is
    // used, as the language alpha.
    if (mode == argb_mode) pixel = colour | ((255 - (v >> 24)) << 24);
    else if (mode == rgb_mode) pixel = (pixel & 0xFF000000u) | colour;
    else pixel = (pixel & 0x00FFFFFFu) | ((255 - (v & 0xFF)) << 24);
  }
}

}  // namespace

// The head is 0. The width goes in the low 16 bits of payload 3 and the height in the high 16, so
// each side must fit in 16 bits.
Cell* make_at(Cell* cell, addr_t node, i32 width, i32 height) {
  *cell = Cell{TYPE_IMAGE, 0, node, static_cast<u32>(width) | (static_cast<u32>(height) << 16)};
  return cell;
}

i32 get_position(const Cell* image, const Cell* index, i32 base, bool* out_of_range) {
  const i64 w = width_of(image), h = height_of(image), count = w * h;
  i64 i;
  if (type_of(index) == TYPE_PAIR) {
    const i64 x = pair::x_of(index);
    i64 y = pair::y_of(index);
    const i64 low = base == 1 ? 1 : 0;
    if (out_of_range && (x < low || x >= w + low || y < low || y >= h + low)) *out_of_range = true;
    if (base == 1 && y > 0) --y;
    i = y * w + x;
  } else {
    i = static_cast<i32>(index->data2);
  }
  // With base 1, an index of 0 or below is not shifted, so at 0 stays at the head and at -1 lands
  // one before it.
  if (base == 1 && i <= 0) base = 0;
  i64 position = head_of(image) + i - base;
  // Clamps the position to 0..count, where count is the tail. Clamping, like an index of 0, sets i
  // to 0 and so flags out of range.
  if (position < 0) position = 0, i = 0;
  else if (position >= count) position = count, i = 0;
  if (out_of_range && i == 0) *out_of_range = true;
  return static_cast<i32>(position);
}

Cell* get_pixel_tuple(const Cell* image, i32 position) {
  // A negative position, or one at or past the tail, gives none.
  if (position < 0 || position >= pixel_count(image)) return stack::push(&constants::none_value);
  const Pixels* p = lock_pixels(image);
  const u32 pixel = p->data[static_cast<std::size_t>(position)];
  // The tuple holds R in its lowest byte, then G, then B, then the language alpha.
  const u32 packed = imaging::red(pixel) | (imaging::green(pixel) << 8) |
                     (imaging::blue(pixel) << 16) | static_cast<u32>(255 - imaging::alpha(pixel)) << 24;
  return tuple::push(4, packed, 0, 0);
}

bool known_format_q(Cell* binary) { return imaging::sniff(bytes_of(binary)).has_value(); }

Cell* load_binary(Cell* binary) {
  // An unknown signature gives none rather than an error. A known one that fails to decode raises
  // bad-media.
  if (!known_format_q(binary)) return stack::push(&constants::none_value);
  const imaging::ByteSpan bytes = bytes_of(binary);
  // Decoding works on native memory and allocates nothing in the arena before it is done.
  const addr_t node = decode_memory(bytes.data(), bytes.size());
  if (node == 0) bad_media();
  // The size is taken from the decoded record.
  return make_at(stack::alloc_slot(), node, width_q(node), height_q(node));
}

Cell* load_file(Cell* result, Cell* file) {
  // Marks the result unset first, so it holds no stale value while the decoder runs.
  result->header = TYPE_UNSET;
  bool readable = false;
  // The readable flag separates a file that cannot be read (cannot-open, carrying the file) from
  // content that cannot be decoded (node 0, bad-media).
  const addr_t node = decode_file(file, &readable);
  if (!readable) {
    const Cell f = *file;
    fire(ErrorCategory::access, access_error::cannot_open, &f);
  }
  if (node == 0) bad_media();
  return make_at(result, node, width_q(node), height_q(node));
}

// The codecs' entry: for them data of no known format is as undecodable as a damaged file.
Cell* decode(Cell* data) {
  if (type_of(data) == TYPE_BINARY) {
    if (!known_format_q(data)) bad_media();
    return load_binary(data);
  }
  return load_file(stack::alloc_slot(), data);
}

Cell* encode(Cell* image, Cell* where, i32 format) {
  // Payload 3 is the size, so a 0x0 image stops here with bad-media.
  if (image->data3 == 0) bad_media();
  Cell* result = where;
  if (type_of(where) == TYPE_NONE) {
    result = stack::alloc_slot();
    result->header = TYPE_UNSET;  // the collector may run before the result is written
  }
  return encode_container(image, result, format);
}

Cell* extract_data(Cell* image, i32 mode) {
  // Each pixel takes 1 byte in alpha mode, 3 in rgb and 4 in argb. For example, 10 pixels in rgb
  // mode make 30 bytes.
  const std::size_t n = static_cast<std::size_t>(pixel_count(image));
  const std::size_t unit = mode == alpha_mode ? 1 : (mode == rgb_mode ? 3 : 4);
  Cell* made = binary::make_at(stack::alloc_slot(), static_cast<i32>(n * unit));
  // An image with no pixels gives an empty binary without locking any pixels.
  if (n == 0) return made;
  const Pixels* p = lock_pixels(image);
  SeriesBuffer* b = memory::series_of(made->data2);
  u8* out = arena::at(b->offset);
  if (mode == argb_mode) {
    // Copies the pixels' memory bytes as they are: B, G, R and the stored alpha.
    std::memcpy(out, p->data.data(), 4 * n);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const u32 pixel = p->data[i];
      if (mode == alpha_mode) {
        // Converts each stored alpha to the language alpha.
        out[i] = static_cast<u8>(255 - imaging::alpha(pixel));
      } else {
        out[3 * i] = imaging::red(pixel);
        out[3 * i + 1] = imaging::green(pixel);
        out[3 * i + 2] = imaging::blue(pixel);
      }
    }
  }
  // The binary's length becomes n × unit only once its bytes are written.
  b->tail = b->offset + static_cast<u32>(n * unit);
  return made;
}

Cell* set_data(Cell* image, Cell* value, i32 mode) {
  // With no pixels, nothing is written and the owner is not told.
  if (pixel_count(image) == 0) return value;
  Pixels* p = lock_pixels(image);
  const u32 t = type_of(value);
  if (t == TYPE_BINARY) set_from_binary(*p, value, mode);
  else if (t == TYPE_TUPLE || t == TYPE_INTEGER) set_from_value(*p, packed_value(value), mode);
  else series_errors::invalid_arg(value);
  // The owner check gets rooted copies of the image and the value, and reports a poke at the head
  // with a count of 0.
  Cell target = *image;
  Cell v = *value;
  const CellRoot keep_target(target), keep_value(v);
  owner::check(&target, owner::Event::poke, &v, head_of(image), 0);
  return value;
}

Cell* push_resized(Cell* image, i32 width, i32 height) {
  // If resize gives no node, the pushed image is 0x0.
  const addr_t node = resize(image, width, height);
  return make_at(stack::alloc_slot(), node, node ? width : 0, node ? height : 0);
}

void delete_(Cell* image) {
  // Only an image with a record releases it.
  if (image->data2) delete_record(image->data2);
}

}  // namespace zel::image

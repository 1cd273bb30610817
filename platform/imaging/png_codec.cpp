// PNG through libpng: palette (with tRNS), grey (with alpha), 16-bit and interlaced images are
// expanded to 8-bit BGRA; the encoder writes 8-bit RGB, or RGBA when any pixel is not opaque.
//
// libpng reports errors by longjmp to the setjmp of the current call; the frames it jumps over
// (libpng's own and the read and write callbacks here) hold no C++ object with a destructor,
// and every such object of a call lives in the caller of the function that calls setjmp.
// Warnings are dropped.
#include <csetjmp>
#include <cstring>

#include "platform/imaging/image_formats.h"
#include "platform/imaging/image_libraries.h"

namespace zel::platform::imaging {

namespace {

// Loaded: every function here runs after decode_png or encode_png found the library.
const PngLibrary& lib() { return *png_library(); }

// What libpng's png_jmpbuf gives: the jump buffer of the current call, for setjmp.
std::jmp_buf& jump_buffer(png_structp png) {
  return *lib().png_set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf));
}

struct Reader {
  ByteSpan data;
  std::size_t at = 0;
};

void fail(png_structp png, png_const_charp) { lib().png_longjmp(png, 1); }
void quiet(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<Reader*>(lib().png_get_io_ptr(png));
  if (count > r->data.size() - r->at) lib().png_error(png, "truncated");
  std::memcpy(out, r->data.data() + r->at, count);
  r->at += count;
}

// A failed allocation is turned into a libpng error outside the handler: no exception may
// cross libpng's frames.
void write_bytes(png_structp png, png_bytep in, png_size_t count) {
  auto* out = static_cast<Bytes*>(lib().png_get_io_ptr(png));
  bool grown = true;
  try {
    out->insert(out->end(), in, in + count);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown) lib().png_error(png, "out of memory");
}

void flush(png_structp) {}

// Reads the whole image into `pixels` (whose rows `rows` points at once allocated). Returns
// false on any error; objects with destructors are the caller's.
bool read_png(png_structp png, png_infop info, Pixels& pixels, std::vector<png_bytep>& rows) {
  if (setjmp(jump_buffer(png))) return false;
  lib().png_set_user_limits(png, static_cast<png_uint_32>(kMaxSide),
                            static_cast<png_uint_32>(kMaxSide));
  lib().png_read_info(png, info);
  const png_uint_32 width = lib().png_get_image_width(png, info);
  const png_uint_32 height = lib().png_get_image_height(png, info);
  if (!size_allowed(width, height)) return false;
  lib().png_set_expand(png);
  lib().png_set_strip_16(png);
  lib().png_set_gray_to_rgb(png);
  lib().png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  lib().png_set_bgr(png);
  lib().png_set_interlace_handling(png);
  lib().png_read_update_info(png, info);
  if (lib().png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) return false;
  if (!allocate(pixels, width, height, 0)) return false;
  try {
    rows.resize(height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (png_uint_32 y = 0; y < height; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(pixels.data.data() + static_cast<std::size_t>(y) * width);
  }
  lib().png_read_image(png, rows.data());
  lib().png_read_end(png, nullptr);
  return true;
}

bool write_png(png_structp png, png_infop info, const Pixels& pixels,
               std::vector<png_bytep>& rows) {
  if (setjmp(jump_buffer(png))) return false;
  bool opaque = true;
  for (const std::uint32_t p : pixels.data) opaque = opaque && alpha(p) == 255;
  lib().png_set_IHDR(png, info, pixels.width, pixels.height, 8,
                     opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  lib().png_write_info(png, info);
  lib().png_set_bgr(png);
  if (opaque) lib().png_set_filler(png, 0, PNG_FILLER_AFTER);
  lib().png_write_image(png, rows.data());
  lib().png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::optional<Pixels> decode_png(ByteSpan data) {
  if (!png_library()) return std::nullopt;
  png_structp png = lib().png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &fail, &quiet);
  if (!png) return std::nullopt;
  png_infop info = lib().png_create_info_struct(png);
  if (!info) {
    lib().png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  Reader reader{data};
  lib().png_set_read_fn(png, &reader, &read_bytes);
  Pixels pixels;
  std::vector<png_bytep> rows;
  const bool ok = read_png(png, info, pixels, rows);
  lib().png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return std::nullopt;
  return pixels;
}

std::optional<Bytes> encode_png(const Pixels& pixels) {
  if (!png_library()) return std::nullopt;
  png_structp png = lib().png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &fail, &quiet);
  if (!png) return std::nullopt;
  png_infop info = lib().png_create_info_struct(png);
  if (!info) {
    lib().png_destroy_write_struct(&png, nullptr);
    return std::nullopt;
  }
  Bytes out;
  lib().png_set_write_fn(png, &out, &write_bytes, &flush);
  std::vector<png_bytep> rows(pixels.height);
  for (std::uint32_t y = 0; y < pixels.height; ++y) {
    const std::uint32_t* row = pixels.data.data() + static_cast<std::size_t>(y) * pixels.width;
    rows[y] = reinterpret_cast<png_bytep>(const_cast<std::uint32_t*>(row));
  }
  const bool ok = write_png(png, info, pixels, rows);
  lib().png_destroy_write_struct(&png, &info);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace zel::platform::imaging

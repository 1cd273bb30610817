// JPEG through libjpeg-turbo: baseline and progressive, grey, colour and CMYK (Adobe-inverted or
// not) decode to opaque BGRA; the encoder writes quality 90 and drops the alpha. EXIF
// orientation is not applied.
//
// libjpeg reports errors through the error manager here, which longjmps back to the setjmp of
// the current call (no C++ object with a destructor lives in the frames it jumps over).
// Messages are never printed; a decode that met any warning (truncated or corrupt data) counts
// as failed. The library's own working memory is bounded by kLibraryMemory.
#include <csetjmp>
#include <cstdlib>
#include <new>

#include "platform/imaging/image_formats.h"
#include "platform/imaging/image_libraries.h"

namespace zel::platform::imaging {

namespace {

// Loaded: every function here runs after decode_jpeg or encode_jpeg found the library.
const JpegLibrary& lib() { return *jpeg_library(); }

constexpr long kLibraryMemory = 256L << 20;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  int warnings = 0;
};

void on_error(j_common_ptr c) { std::longjmp(reinterpret_cast<ErrorManager*>(c->err)->jump, 1); }
void on_message(j_common_ptr c, int level) {
  if (level < 0) ++reinterpret_cast<ErrorManager*>(c->err)->warnings;
}
void on_output(j_common_ptr) {}

void quiet_errors(ErrorManager& e) {
  lib().jpeg_std_error(&e.base);
  e.base.error_exit = &on_error;
  e.base.emit_message = &on_message;
  e.base.output_message = &on_output;
}

// PIL-compatible CMYK to RGB: each channel is (255 - K) scaled by (255 - C), rounded.
std::uint32_t from_cmyk(const JSAMPLE* s, bool inverted) {
  const int c = inverted ? 255 - s[0] : s[0];
  const int m = inverted ? 255 - s[1] : s[1];
  const int y = inverted ? 255 - s[2] : s[2];
  const int k = inverted ? 255 - s[3] : s[3];
  const int nk = 255 - k;
  const auto scale = [nk](int v) {
    const int t = v * nk + 128;
    return static_cast<std::uint32_t>(nk - (((t >> 8) + t) >> 8));
  };
  return pack(scale(c), scale(m), scale(y), 255);
}

bool read_jpeg(jpeg_decompress_struct& c, ErrorManager& e, ByteSpan data, Pixels& p,
               std::vector<JSAMPLE>& row) {
  if (setjmp(e.jump)) return false;
  lib().jpeg_CreateDecompress(&c, JPEG_LIB_VERSION, sizeof(c));
  c.mem->max_memory_to_use = kLibraryMemory;
  lib().jpeg_mem_src(&c, data.data(), static_cast<unsigned long>(data.size()));
  lib().jpeg_read_header(&c, TRUE);
  if (!size_allowed(c.image_width, c.image_height)) return false;
  const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  lib().jpeg_start_decompress(&c);
  if (c.output_width != c.image_width || c.output_height != c.image_height) return false;
  if (!allocate(p, c.output_width, c.output_height, 0)) return false;
  if (cmyk) {
    try {
      row.resize(static_cast<std::size_t>(c.output_width) * 4);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  while (c.output_scanline < c.output_height) {
    std::uint32_t* out = p.data.data() + static_cast<std::size_t>(c.output_scanline) * p.width;
    JSAMPROW target = cmyk ? row.data() : reinterpret_cast<JSAMPROW>(out);
    if (lib().jpeg_read_scanlines(&c, &target, 1) != 1) return false;
    if (cmyk) {
      for (std::uint32_t x = 0; x < p.width; ++x) {
        out[x] = from_cmyk(row.data() + 4 * x, c.saw_Adobe_marker);
      }
    }
  }
  lib().jpeg_finish_decompress(&c);
  return e.warnings == 0;
}

bool write_jpeg(jpeg_compress_struct& c, ErrorManager& e, const Pixels& p,
                unsigned char** buffer, unsigned long* size) {
  if (setjmp(e.jump)) return false;
  lib().jpeg_CreateCompress(&c, JPEG_LIB_VERSION, sizeof(c));
  lib().jpeg_mem_dest(&c, buffer, size);
  c.image_width = p.width;
  c.image_height = p.height;
  c.input_components = 4;
  c.in_color_space = JCS_EXT_BGRX;
  lib().jpeg_set_defaults(&c);
  lib().jpeg_set_quality(&c, 90, TRUE);
  lib().jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    const std::uint32_t* in = p.data.data() + static_cast<std::size_t>(c.next_scanline) * p.width;
    JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(in));
    lib().jpeg_write_scanlines(&c, &row, 1);
  }
  lib().jpeg_finish_compress(&c);
  return e.warnings == 0;
}

}  // namespace

std::optional<Pixels> decode_jpeg(ByteSpan data) {
  if (!jpeg_library()) return std::nullopt;
  jpeg_decompress_struct c{};
  ErrorManager e;
  quiet_errors(e);
  c.err = &e.base;
  Pixels p;
  std::vector<JSAMPLE> row;
  const bool ok = read_jpeg(c, e, data, p, row);
  lib().jpeg_destroy_decompress(&c);
  if (!ok) return std::nullopt;
  return p;
}

std::optional<Bytes> encode_jpeg(const Pixels& pixels) {
  if (!jpeg_library()) return std::nullopt;
  jpeg_compress_struct c{};
  ErrorManager e;
  quiet_errors(e);
  c.err = &e.base;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = write_jpeg(c, e, pixels, &buffer, &size);
  lib().jpeg_destroy_compress(&c);
  std::optional<Bytes> out;
  if (ok && buffer) out = Bytes(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace zel::platform::imaging

// TIFF through libtiff, on memory. The decoder reads the first page: 8-bit RGB and RGBA in
// contiguous strips directly (associated alpha unpremultiplied), every other kind through
// libtiff's RGBA reader (whose premultiplied output is unpremultiplied). The encoder writes 8-bit
// RGBA with unassociated alpha, LZW-compressed. Every libtiff message is dropped, and libtiff's
// single allocations are bounded by kLibraryMemory.
#include <cstring>
#include <mutex>
#include <new>

#include "platform/imaging/image_formats.h"
#include "platform/imaging/image_libraries.h"

namespace zel::platform::imaging {

namespace {

// Loaded: every function here runs after open_memory found the library.
const TiffLibrary& lib() { return *tiff_library(); }

// 256 << 20 = 268435456 bytes. It is handed to libtiff as the ceiling for any single allocation on
// a handle.
constexpr tmsize_t kLibraryMemory = tmsize_t{256} << 20;

// The memory behind a TIFF handle: the input to read, or the output being written.
struct MemoryFile {
  // Set when decoding. When output is non-null the file is being written and input is ignored;
  // `at` is the offset that read, write and seek share.
  ByteSpan input;
  Bytes* output = nullptr;
  std::uint64_t at = 0;

  // This is the length of whichever buffer is active; SEEK_END and size_proc use it.
  std::uint64_t size() const { return output ? output->size() : input.size(); }
};

// The handle given to TIFFClientOpenExt is this MemoryFile's address, so every callback casts it
// back.
MemoryFile& file_of(thandle_t h) { return *static_cast<MemoryFile*>(h); }

tmsize_t read_proc(thandle_t h, void* buffer, tmsize_t count) {
  MemoryFile& f = file_of(h);
  // The offset can lie past the input after a seek, so it is compared before the subtraction
  // below. A write-mode file or a negative count reads nothing.
  if (f.output || count < 0 || f.at >= f.input.size()) return 0;
  // This copies min(count, remaining). For example, with 10 input bytes, at = 6 and count = 8, it
  // copies 4 and leaves at = 10.
  const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(count),
                                                  f.input.size() - f.at);
  std::memcpy(buffer, f.input.data() + f.at, n);
  f.at += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t write_proc(thandle_t h, void* buffer, tmsize_t count) {
  MemoryFile& f = file_of(h);
  if (!f.output || count < 0) return -1;
  const std::uint64_t end = f.at + static_cast<std::uint64_t>(count);
  try {
    // The buffer grows to cover at + count and never shrinks. A write after a seek past the end
    // leaves the gap zero-filled, because resize value-initializes.
    if (end > f.output->size()) f.output->resize(end);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  std::memcpy(f.output->data() + f.at, buffer, static_cast<std::size_t>(count));
  f.at = end;
  return count;
}

toff_t seek_proc(thandle_t h, toff_t offset, int whence) {
  MemoryFile& f = file_of(h);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = f.at;
  else if (whence == SEEK_END) base = f.size();
  const std::uint64_t target = base + offset;
  // Targets beyond 2^40 are refused with -1, and `at` is left unchanged; whence SEEK_SET keeps
  // base 0.
  if (target > (std::uint64_t{1} << 40)) return static_cast<toff_t>(-1);
  f.at = target;
  return target;
}

// Closing does nothing because the memory belongs to the MemoryFile on the caller's stack.
int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t h) { return file_of(h).size(); }
// Returning 0 reports that no mapping exists, so libtiff reads through read_proc; the "m" in both
// modes also asks for no mapping.
int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}

// Returns 1 so each message counts as handled; nothing is stored or printed.
int silent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// A handle on the memory file, or nullptr when the library is missing or refuses it.
TIFF* open_memory(MemoryFile& f, const char* mode) {
  if (!tiff_library()) return nullptr;
  // The process-wide handlers are cleared once, for messages libtiff emits without a handle. The
  // per-handle options below silence the rest.
  static std::once_flag quiet;
  std::call_once(quiet, [] {
    lib().TIFFSetErrorHandler(nullptr);
    lib().TIFFSetWarningHandler(nullptr);
  });
  TIFFOpenOptions* options = lib().TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  lib().TIFFOpenOptionsSetMaxSingleMemAlloc(options, kLibraryMemory);
  lib().TIFFOpenOptionsSetErrorHandlerExtR(options, &silent, nullptr);
  lib().TIFFOpenOptionsSetWarningHandlerExtR(options, &silent, nullptr);
  TIFF* t = lib().TIFFClientOpenExt("memory", mode, &f, &read_proc, &write_proc, &seek_proc,
                                    &close_proc, &size_proc, &map_proc, &unmap_proc, options);
  // The options are freed as soon as the open returns, whether or not it succeeded.
  lib().TIFFOpenOptionsFree(options);
  return t;
}

// Unpremultiplied the way the reference decoders do it: truncating, clipped to 255.
std::uint32_t unpremultiplied(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  // For example, premultiplied r = 100 with a = 128 gives 25500 / 128 = 199. A channel above
  // alpha, such as 200 with a = 100, gives 510 and is clipped to 255.
  if (a == 0 || a == 255) return pack(r, g, b, a);
  const auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, c * 255 / a); };
  return pack(un(r), un(g), un(b), a);
}

// 8-bit RGB or RGBA in contiguous strips, read row by row as stored: bytes per pixel, and what
// the fourth byte is.
enum class Fourth { none, straight_alpha, associated_alpha, ignored };
struct DirectKind {
  std::uint32_t step = 0;
  Fourth fourth = Fourth::none;
};

// Only RGB photometric, 8-bit, contiguous, untiled pages qualify; photometric must be present, not
// defaulted. Three samples with no extras give step 3, and four samples with one extra give step
// 4. Any other layout returns empty and falls to the RGBA reader.
std::optional<DirectKind> direct_kind(TIFF* t) {
  std::uint16_t photometric = 0, bits = 0, samples = 0, planar = 0, extra_count = 0;
  std::uint16_t* extra = nullptr;
  if (!lib().TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_RGB) {
    return std::nullopt;
  }
  lib().TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
  lib().TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
  lib().TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
  lib().TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
  if (bits != 8 || planar != PLANARCONFIG_CONTIG || lib().TIFFIsTiled(t)) return std::nullopt;
  if (samples == 3 && extra_count == 0) return DirectKind{3, Fourth::none};
  if (samples != 4 || extra_count != 1 || !extra) return std::nullopt;
  switch (extra[0]) {
    case EXTRASAMPLE_ASSOCALPHA: return DirectKind{4, Fourth::associated_alpha};
    case EXTRASAMPLE_UNASSALPHA: return DirectKind{4, Fourth::straight_alpha};
    // An extra sample of unspecified meaning is read but not used as alpha; pixels become opaque.
    default: return DirectKind{4, Fourth::ignored};
  }
}

bool read_direct(TIFF* t, Pixels& p, DirectKind kind) {
  const tmsize_t line = lib().TIFFScanlineSize(t);
  // For example, width 100 at step 4 needs at least 400 bytes per line. A shorter line means the
  // tags disagree, so the page is refused rather than read past the row.
  if (line < static_cast<tmsize_t>(p.width) * kind.step) return false;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(line));
  for (std::uint32_t y = 0; y < p.height; ++y) {
    if (lib().TIFFReadScanline(t, row.data(), y, 0) < 0) return false;
    std::uint32_t* out = p.data.data() + static_cast<std::size_t>(y) * p.width;
    for (std::uint32_t x = 0; x < p.width; ++x) {
      // The file's bytes are R, G, B(, A); pack reorders them into this layer's layout.
      const std::uint8_t* s = row.data() + static_cast<std::size_t>(x) * kind.step;
      switch (kind.fourth) {
        case Fourth::associated_alpha: out[x] = unpremultiplied(s[0], s[1], s[2], s[3]); break;
        case Fourth::straight_alpha: out[x] = pack(s[0], s[1], s[2], s[3]); break;
        default: out[x] = pack(s[0], s[1], s[2], 255);
      }
    }
  }
  return true;
}

bool read_rgba(TIFF* t, Pixels& p) {
  char message[1024];
  // This check rejects layouts the RGBA reader cannot handle before any pixels are read; the
  // reason written into `message` is not used.
  if (!lib().TIFFRGBAImageOK(t, message)) return false;
  // TOPLEFT puts row 0 first, matching the row-major Pixels buffer that allocate sized to width x
  // height. The final 1 stops on the first error, so a damaged strip fails the whole read.
  if (!lib().TIFFReadRGBAImageOriented(t, p.width, p.height, p.data.data(), ORIENTATION_TOPLEFT,
                                       1)) {
    return false;
  }
  // The libtiff macros unpack its R-low packing, and pack rewrites each pixel in this layer's
  // B-low layout.
  for (std::uint32_t& v : p.data) {
    v = unpremultiplied(TIFFGetR(v), TIFFGetG(v), TIFFGetB(v), TIFFGetA(v));
  }
  return true;
}

bool read_page(TIFF* t, Pixels& p) {
  std::uint32_t width = 0, height = 0;
  if (!lib().TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) ||
      !lib().TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height)) {
    return false;
  }
  // Zero or oversized dimensions are refused here, before any pixel memory is allocated.
  if (!allocate(p, width, height, 0)) return false;
  if (const std::optional<DirectKind> kind = direct_kind(t)) {
    // read_direct's row buffer can throw bad_alloc, which must not escape as an exception.
    try {
      return read_direct(t, p, *kind);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  return read_rgba(t, p);
}

// All tags are set before the first scanline. Unassociated alpha lets the straight alpha of Pixels
// be stored unchanged, with each pixel's bytes reordered to R, G, B, A.
bool write_page(TIFF* t, const Pixels& p) {
  const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
  lib().TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
  lib().TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
  lib().TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  lib().TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
  lib().TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  lib().TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  lib().TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  lib().TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // Passing 0 lets libtiff choose the number of rows per strip.
  lib().TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, lib().TIFFDefaultStripSize(t, 0));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(p.width) * 4);
  for (std::uint32_t y = 0; y < p.height; ++y) {
    const std::uint32_t* in = p.data.data() + static_cast<std::size_t>(y) * p.width;
    for (std::uint32_t x = 0; x < p.width; ++x) {
      std::uint8_t* o = row.data() + 4 * static_cast<std::size_t>(x);
      o[0] = red(in[x]), o[1] = green(in[x]), o[2] = blue(in[x]), o[3] = alpha(in[x]);
    }
    if (lib().TIFFWriteScanline(t, row.data(), y, 0) < 0) return false;
  }
  // Writing the directory completes the page; a failure here fails the encode.
  return lib().TIFFWriteDirectory(t) != 0;
}

}  // namespace

std::optional<Pixels> decode_tiff(ByteSpan data) {
  MemoryFile f{data};
  // "rm" opens the file for reading without mapping. TIFFClose follows every successful open, and
  // data outlives the handle because both live in this call.
  TIFF* t = open_memory(f, "rm");
  if (!t) return std::nullopt;
  Pixels p;
  const bool ok = read_page(t, p);
  lib().TIFFClose(t);
  if (!ok) return std::nullopt;
  return p;
}

std::optional<Bytes> encode_tiff(const Pixels& pixels) {
  Bytes out;
  MemoryFile f{{}, &out};
  // "wm" opens the file for writing, with every byte going into `out` through write_proc. `out` is
  // returned only after TIFFClose has released the handle that writes into it.
  TIFF* t = open_memory(f, "wm");
  if (!t) return std::nullopt;
  const bool ok = write_page(t, pixels);
  lib().TIFFClose(t);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace zel::platform::imaging

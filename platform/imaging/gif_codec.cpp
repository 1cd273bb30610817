// GIF through giflib. The decoder gives the first frame on its logical screen: pixels the frame
// does not cover are 0.0.0 with stored alpha 0, those of its transparent index keep their
// palette colour with stored alpha 0;
// interlaced frames are put in row order. The encoder writes one frame: the exact palette when
// at most 255 colours are used, else a quantised one of 255; pixels whose stored alpha is below
// 128 take one more palette index, the transparent one. giflib prints nothing and returns its
// errors.
#include <cstring>
#include <map>
#include <new>

#include "platform/imaging/image_formats.h"
#include "platform/imaging/image_libraries.h"

namespace zel::platform::imaging {

namespace {

// Loaded: every function here runs after decode_gif or encode_gif found the library.
const GifLibrary& lib() { return *gif_library(); }

// Keeping at most 255 real colours leaves one index of a 256-entry table free for transparency.
constexpr int kMaxExactColours = 255;

struct Source {
  ByteSpan data;
  std::size_t at = 0;
};

int read_gif(GifFileType* g, GifByteType* out, int count) {
  auto* s = static_cast<Source*>(g->UserData);
  // The read stops at the end of the data; a short count lets giflib report the truncation as an
  // error.
  const std::size_t n = std::min(static_cast<std::size_t>(count), s->data.size() - s->at);
  std::memcpy(out, s->data.data() + s->at, n);
  s->at += n;
  return static_cast<int>(n);
}

int write_gif(GifFileType* g, const GifByteType* in, int count) {
  auto* out = static_cast<Bytes*>(g->UserData);
  try {
    // An allocation failure returns 0, which giflib reports as a write error, so no exception
    // crosses giflib's C code.
    out->insert(out->end(), in, in + count);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return count;
}

// The rows of an interlaced frame in the order they are stored.
std::vector<int> row_order(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  // These are the four interlace passes. For height 10, rows are stored in the order 0, 8, 4, 2,
  // 6, 1, 3, 5, 7, 9.
  constexpr int kStart[] = {0, 4, 2, 1};
  constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  }
  return rows;
}

bool read_frame(GifFileType* g, int transparent, Pixels& p) {
  if (lib().DGifGetImageDesc(g) != GIF_OK) return false;
  const GifImageDesc& d = g->Image;
  // A frame's local colour map takes precedence over the global one; a frame with neither is
  // undecodable.
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
  if (!map || d.Width <= 0 || d.Height <= 0 || !size_allowed(static_cast<std::uint64_t>(d.Width),
                                                              static_cast<std::uint64_t>(d.Height))) {
    return false;
  }
  // The canvas has the logical screen's size and starts filled with 0. Pixels the frame does not
  // cover keep that value.
  if (!allocate(p, static_cast<std::uint64_t>(g->SWidth), static_cast<std::uint64_t>(g->SHeight), 0)) {
    return false;
  }
  std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
  for (const int row : row_order(d.Height, d.Interlace)) {
    // Every line is read, even when it falls outside the screen, so giflib stays in step with the
    // stream.
    if (lib().DGifGetLine(g, line.data(), d.Width) != GIF_OK) return false;
    const std::int64_t y = static_cast<std::int64_t>(d.Top) + row;
    if (y < 0 || y >= g->SHeight) continue;
    for (int i = 0; i < d.Width; ++i) {
      const std::int64_t x = static_cast<std::int64_t>(d.Left) + i;
      const int index = line[static_cast<std::size_t>(i)];
      // Pixels right of the screen, and indexes beyond the map, are skipped.
      if (x >= g->SWidth || index >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[index];
      p.data[static_cast<std::size_t>(y) * p.width + static_cast<std::size_t>(x)] =
          pack(c.Red, c.Green, c.Blue, index == transparent ? 0 : 255);
    }
  }
  return true;
}

bool read_first_frame(GifFileType* g, Pixels& p) {
  if (!size_allowed(static_cast<std::uint64_t>(g->SWidth), static_cast<std::uint64_t>(g->SHeight))) {
    return false;
  }
  // -1 means no transparent index until a graphics control extension gives one. A later extension
  // overrides an earlier one.
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (lib().DGifGetRecordType(g, &type) != GIF_OK) return false;
    // Only the first image is decoded. A terminator or any other record before it fails.
    if (type == IMAGE_DESC_RECORD_TYPE) return read_frame(g, transparent, p);
    if (type != EXTENSION_RECORD_TYPE) return false;
    int code = 0;
    GifByteType* block = nullptr;
    if (lib().DGifGetExtension(g, &code, &block) != GIF_OK) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
      // In the graphics control block, byte 0 is the length, bit 0 of byte 1 is the transparency
      // flag and byte 4 is the index.
      transparent = (block[1] & 1) ? block[4] : -1;
    }
    // The remaining sub-blocks must be drained to reach the next record.
    while (block) {
      if (lib().DGifGetExtensionNext(g, &block) != GIF_OK) return false;
    }
  }
}

// Palette indexes of the pixels and the palette; `transparent` is the index of the pixels with
// stored alpha below 128, or -1 when there are none.
struct Indexed {
  std::vector<GifPixelType> indexes;
  std::vector<GifColorType> palette;
  int transparent = -1;
};

bool exact_palette(const Pixels& p, Indexed& out) {
  std::map<std::uint32_t, int> seen;
  for (const std::uint32_t px : p.data) {
    // Pixels below alpha 128 take no palette entry; their index is set later by encode_gif.
    if (alpha(px) < 128) continue;
    // Colours are keyed by their low 24 bits only, and each new colour gets the next index in
    // first-seen order. Reaching 256 distinct colours fails, so the quantiser is used instead.
    if (seen.emplace(px & 0xFFFFFFu, static_cast<int>(seen.size())).second &&
        seen.size() > static_cast<std::size_t>(kMaxExactColours)) {
      return false;
    }
  }
  out.palette.resize(seen.size());
  for (const auto& [rgb, index] : seen) {
    out.palette[static_cast<std::size_t>(index)] = {red(rgb), green(rgb), blue(rgb)};
  }
  out.indexes.assign(p.data.size(), 0);
  for (std::size_t i = 0; i < p.data.size(); ++i) {
    if (alpha(p.data[i]) >= 128) out.indexes[i] = static_cast<GifPixelType>(seen[p.data[i] & 0xFFFFFFu]);
  }
  return true;
}

bool quantised_palette(const Pixels& p, Indexed& out) {
  const std::size_t n = p.data.size();
  // The quantiser receives all pixels, transparent ones included, as three separate channel
  // planes.
  std::vector<GifByteType> r(n), g(n), b(n);
  for (std::size_t i = 0; i < n; ++i) {
    r[i] = red(p.data[i]), g[i] = green(p.data[i]), b[i] = blue(p.data[i]);
  }
  // size asks for at most 255 colours and comes back as the number actually used.
  int size = kMaxExactColours;
  std::vector<GifColorType> map(256);
  out.indexes.assign(n, 0);
  if (lib().GifQuantizeBuffer(p.width, p.height, &size, r.data(), g.data(), b.data(),
                              out.indexes.data(), map.data()) != GIF_OK ||
      size < 1 || size > kMaxExactColours) {
    return false;
  }
  out.palette.assign(map.begin(), map.begin() + size);
  return true;
}

bool write_image(GifFileType* g, const Pixels& p, const Indexed& ix, ColorMapObject* map) {
  if (ix.transparent >= 0) {
    // Transparency needs the GIF89 graphics control extension.
    lib().EGifSetGifVersion(g, true);
    // Flags 1 set the transparency flag, the two zero bytes are a delay of 0, and the last byte is
    // the transparent index.
    const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(ix.transparent)};
    if (lib().EGifPutScreenDesc(g, static_cast<int>(p.width), static_cast<int>(p.height),
                                map->BitsPerPixel, 0, map) != GIF_OK ||
        lib().EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_OK) {
      return false;
    }
  } else if (lib().EGifPutScreenDesc(g, static_cast<int>(p.width), static_cast<int>(p.height),
                                     map->BitsPerPixel, 0, map) != GIF_OK) {
    return false;
  }
  // The single frame covers the whole screen at 0,0, is not interlaced and uses the global map.
  if (lib().EGifPutImageDesc(g, 0, 0, static_cast<int>(p.width), static_cast<int>(p.height), false,
                             nullptr) != GIF_OK) {
    return false;
  }
  for (std::uint32_t y = 0; y < p.height; ++y) {
    // The const_cast is there only because EGifPutLine's parameter is not const.
    auto* row = const_cast<GifPixelType*>(ix.indexes.data() + static_cast<std::size_t>(y) * p.width);
    if (lib().EGifPutLine(g, row, static_cast<int>(p.width)) != GIF_OK) return false;
  }
  return true;
}

}  // namespace

std::optional<Pixels> decode_gif(ByteSpan data) {
  // Loading is checked here first, because lib() dereferences the loaded library without a check.
  if (!gif_library()) return std::nullopt;
  Source source{data};
  int error = 0;
  GifFileType* g = lib().DGifOpen(&source, &read_gif, &error);
  if (!g) return std::nullopt;
  Pixels p;
  const bool ok = read_first_frame(g, p);
  // The file is closed whether or not the frame was read, so giflib's state is released on every
  // path.
  lib().DGifCloseFile(g, &error);
  if (!ok) return std::nullopt;
  return p;
}

std::optional<Bytes> encode_gif(const Pixels& pixels) {
  if (!gif_library()) return std::nullopt;
  Indexed ix;
  if (!exact_palette(pixels, ix) && !quantised_palette(pixels, ix)) return std::nullopt;
  bool any_transparent = false;
  for (const std::uint32_t px : pixels.data) any_transparent = any_transparent || alpha(px) < 128;
  if (any_transparent) {
    // The transparent index comes right after the real colours. It is at most 255, since at most
    // 255 colours were kept.
    ix.transparent = static_cast<int>(ix.palette.size());
    ix.palette.push_back({0, 0, 0});
    for (std::size_t i = 0; i < pixels.data.size(); ++i) {
      if (alpha(pixels.data[i]) < 128) ix.indexes[i] = static_cast<GifPixelType>(ix.transparent);
    }
  }
  // The colour table size is a power of two of at least 2. For example, 5 colours plus the
  // transparent one make 6, padded with black to 8.
  int size = 2;
  while (size < static_cast<int>(ix.palette.size())) size *= 2;
  ix.palette.resize(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
  ColorMapObject* map = lib().GifMakeMapObject(size, ix.palette.data());
  if (!map) return std::nullopt;
  Bytes out;
  int error = 0;
  GifFileType* g = lib().EGifOpen(&out, &write_gif, &error);
  bool ok = g != nullptr && write_image(g, pixels, ix, map);
  // Closing writes the end of the file, so its failure also fails the encoding.
  if (g && lib().EGifCloseFile(g, &error) != GIF_OK) ok = false;
  // The map is freed only after the file is closed, since write_image handed it to the screen
  // descriptor.
  lib().GifFreeMapObject(map);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace zel::platform::imaging

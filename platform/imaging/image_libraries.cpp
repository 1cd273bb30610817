// Loading the image codec libraries on first use (see image_libraries.h).
#include "platform/imaging/image_libraries.h"

#include "platform/shared_library.h"

namespace zel::platform::imaging {
namespace {

// The sonames name the library versions the headers describe: the entry points' types and the
// structure sizes the libraries check come from the headers.
static_assert(PNG_LIBPNG_VER_SONUM == 16, "libpng16.so.16 is loaded");
static_assert(JPEG_LIB_VERSION == 62, "libjpeg.so.62 is loaded");
static_assert(GIFLIB_MAJOR == 5, "libgif.so.7 is loaded");
static_assert(TIFFLIB_MAJOR_VERSION == 4 && TIFFLIB_MINOR_VERSION >= 5, "libtiff.so.6 is loaded");

#define ZEL_BIND_ENTRY(name) bound = bind_entry(handle, #name, lib.name) && bound

bool bind_png(void* handle, PngLibrary& lib) {
  bool bound = true;
  ZEL_PNG_ENTRIES(ZEL_BIND_ENTRY);
  return bound;
}

bool bind_jpeg(void* handle, JpegLibrary& lib) {
  bool bound = true;
  ZEL_JPEG_ENTRIES(ZEL_BIND_ENTRY);
  return bound;
}

bool bind_gif(void* handle, GifLibrary& lib) {
  bool bound = true;
  ZEL_GIF_ENTRIES(ZEL_BIND_ENTRY);
  return bound;
}

bool bind_tiff(void* handle, TiffLibrary& lib) {
  bool bound = true;
  ZEL_TIFF_ENTRIES(ZEL_BIND_ENTRY);
  return bound;
}

#undef ZEL_BIND_ENTRY

}  // namespace

const PngLibrary* png_library() {
  static LazyLibrary<PngLibrary> library;
  return library.get({"libpng16.so.16"}, bind_png);
}

const JpegLibrary* jpeg_library() {
  static LazyLibrary<JpegLibrary> library;
  return library.get({"libjpeg.so.62"}, bind_jpeg);
}

const GifLibrary* gif_library() {
  static LazyLibrary<GifLibrary> library;
  return library.get({"libgif.so.7"}, bind_gif);
}

const TiffLibrary* tiff_library() {
  static LazyLibrary<TiffLibrary> library;
  return library.get({"libtiff.so.6"}, bind_tiff);
}

}  // namespace zel::platform::imaging

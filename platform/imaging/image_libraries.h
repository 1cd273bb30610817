// The image codec libraries (libpng, libjpeg, giflib, libtiff), each loaded when its format is
// first decoded or encoded rather than at start-up: together with what they need in turn
// (zlib, zstd, lzma, webp and more for libtiff) they are ten shared objects that a program
// without images never uses. Each library's entry points are looked up once, named as the
// library names them; a process without a library gets nullptr for it, and its format then
// neither decodes nor encodes.
#pragma once
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace zel::platform::imaging {

#define ZEL_PNG_ENTRIES(X)       \
  X(png_create_read_struct);     \
  X(png_create_write_struct);    \
  X(png_create_info_struct);     \
  X(png_destroy_read_struct);    \
  X(png_destroy_write_struct);   \
  X(png_error);                  \
  X(png_longjmp);                \
  X(png_set_longjmp_fn);         \
  X(png_get_io_ptr);             \
  X(png_set_read_fn);            \
  X(png_set_write_fn);           \
  X(png_set_user_limits);        \
  X(png_read_info);              \
  X(png_get_image_width);        \
  X(png_get_image_height);       \
  X(png_set_expand);             \
  X(png_set_strip_16);           \
  X(png_set_gray_to_rgb);        \
  X(png_set_add_alpha);          \
  X(png_set_bgr);                \
  X(png_set_interlace_handling); \
  X(png_read_update_info);       \
  X(png_get_rowbytes);           \
  X(png_read_image);             \
  X(png_read_end);               \
  X(png_set_IHDR);               \
  X(png_write_info);             \
  X(png_set_filler);             \
  X(png_write_image);            \
  X(png_write_end)

#define ZEL_JPEG_ENTRIES(X)   \
  X(jpeg_std_error);          \
  X(jpeg_CreateDecompress);   \
  X(jpeg_CreateCompress);     \
  X(jpeg_mem_src);            \
  X(jpeg_mem_dest);           \
  X(jpeg_read_header);        \
  X(jpeg_start_decompress);   \
  X(jpeg_read_scanlines);     \
  X(jpeg_finish_decompress);  \
  X(jpeg_set_defaults);       \
  X(jpeg_set_quality);        \
  X(jpeg_start_compress);     \
  X(jpeg_write_scanlines);    \
  X(jpeg_finish_compress);    \
  X(jpeg_destroy_decompress); \
  X(jpeg_destroy_compress)

#define ZEL_GIF_ENTRIES(X) \
  X(DGifOpen);             \
  X(DGifCloseFile);        \
  X(DGifGetRecordType);    \
  X(DGifGetImageDesc);     \
  X(DGifGetLine);          \
  X(DGifGetExtension);     \
  X(DGifGetExtensionNext); \
  X(GifQuantizeBuffer);    \
  X(GifMakeMapObject);     \
  X(GifFreeMapObject);     \
  X(EGifOpen);             \
  X(EGifCloseFile);        \
  X(EGifSetGifVersion);    \
  X(EGifPutScreenDesc);    \
  X(EGifPutExtension);     \
  X(EGifPutImageDesc);     \
  X(EGifPutLine)

#define ZEL_TIFF_ENTRIES(X)                \
  X(TIFFSetErrorHandler);                  \
  X(TIFFSetWarningHandler);                \
  X(TIFFOpenOptionsAlloc);                 \
  X(TIFFOpenOptionsFree);                  \
  X(TIFFOpenOptionsSetMaxSingleMemAlloc);  \
  X(TIFFOpenOptionsSetErrorHandlerExtR);   \
  X(TIFFOpenOptionsSetWarningHandlerExtR); \
  X(TIFFClientOpenExt);                    \
  X(TIFFClose);                            \
  X(TIFFGetField);                         \
  X(TIFFGetFieldDefaulted);                \
  X(TIFFSetField);                         \
  X(TIFFIsTiled);                          \
  X(TIFFScanlineSize);                     \
  X(TIFFReadScanline);                     \
  X(TIFFRGBAImageOK);                      \
  X(TIFFReadRGBAImageOriented);            \
  X(TIFFDefaultStripSize);                 \
  X(TIFFWriteScanline);                    \
  X(TIFFWriteDirectory)

#define ZEL_IMAGE_ENTRY_SLOT(name) decltype(&::name) name

// Each library's entry points (the lists above, one declaration each) this program uses, all
// non-null once loaded.
struct PngLibrary {
  ZEL_PNG_ENTRIES(ZEL_IMAGE_ENTRY_SLOT);
};
struct JpegLibrary {
  ZEL_JPEG_ENTRIES(ZEL_IMAGE_ENTRY_SLOT);
};
struct GifLibrary {
  ZEL_GIF_ENTRIES(ZEL_IMAGE_ENTRY_SLOT);
};
struct TiffLibrary {
  ZEL_TIFF_ENTRIES(ZEL_IMAGE_ENTRY_SLOT);
};

#undef ZEL_IMAGE_ENTRY_SLOT

// The loaded library, or nullptr when it is missing or lacks an entry point. Each loads on its
// first call only; safe from any thread.
const PngLibrary* png_library();
const JpegLibrary* jpeg_library();
const GifLibrary* gif_library();
const TiffLibrary* tiff_library();

}  // namespace zel::platform::imaging

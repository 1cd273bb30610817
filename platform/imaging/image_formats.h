// The per-format halves of the imaging layer (see image_codecs.h for the pixel layout and the
// rules every decoder and encoder keeps). Each decoder is given data that starts with its
// format's signature.
#pragma once
#include "platform/imaging/image_codecs.h"

namespace zel::platform::imaging {

std::optional<Pixels> decode_png(ByteSpan data);
std::optional<Bytes> encode_png(const Pixels& pixels);
std::optional<Pixels> decode_bmp(ByteSpan data);
std::optional<Bytes> encode_bmp(const Pixels& pixels);
std::optional<Pixels> decode_jpeg(ByteSpan data);
std::optional<Bytes> encode_jpeg(const Pixels& pixels);
std::optional<Pixels> decode_gif(ByteSpan data);
std::optional<Bytes> encode_gif(const Pixels& pixels);
std::optional<Pixels> decode_tiff(ByteSpan data);
std::optional<Bytes> encode_tiff(const Pixels& pixels);

}  // namespace zel::platform::imaging

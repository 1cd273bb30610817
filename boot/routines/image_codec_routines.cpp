// The routines of the image entries of system/codecs: one encoder per container format (the
// image and a target of any type, passed on to image/encode with the format's id) and one
// decoder for all of them (a binary! is decoded from memory, anything else read as a file).
#include "boot/routines/routine_tables.h"
#include "datatypes/image.h"
#include "platform/imaging/image_codecs.h"
#include "runtime/stack.h"

namespace zel::routines {

namespace {

using platform::imaging::Format;

template <Format F>
void encode() {
  Cell* args = stack::arguments();
  stack::set_last(image::encode(args, args + 1, static_cast<i32>(F)));
}

void decode() { stack::set_last(image::decode(stack::arguments())); }

constexpr Entry kImageCodecs[] = {
    {"image-encode-png", &encode<Format::png>},   {"image-encode-jpeg", &encode<Format::jpeg>},
    {"image-encode-bmp", &encode<Format::bmp>},   {"image-encode-gif", &encode<Format::gif>},
    {"image-encode-tiff", &encode<Format::tiff>}, {"image-decode", &decode},
};

}  // namespace

std::span<const Entry> image_codecs_table() { return kImageCodecs; }

}  // namespace zel::routines

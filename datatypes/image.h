// image!: a rectangle of 32-bit pixels with a current position, handled like a series of pixels
// (its parent is series!). The pixels belong to the back end (image_backend.h).
//
// Cell: payload 1 the head (a pixel offset from the top-left pixel, row-major), 2 the node of
// the image record (0 for an image without pixels), 3 the width in bits 0-15 and the height in
// bits 16-31. A pixel holds B, G, R and the stored alpha (255 opaque); scripts see the language
// alpha, 255 minus the stored one, as the fourth byte of a pixel tuple. Copies of a cell share
// the pixels; copy, make and to give pixels of their own.
//
// Helpers for the codecs, the clipboard, the serialisers and the text-UI backend are below; the
// actions are registered by init.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::image {

inline i32 width_of(const Cell* c) { return static_cast<i32>(c->data3 & 0xFFFF); }
inline i32 height_of(const Cell* c) { return static_cast<i32>(c->data3 >> 16); }
inline i32 pixel_count(const Cell* c) { return width_of(c) * height_of(c); }
inline i32 head_of(const Cell* c) { return static_cast<i32>(c->data1); }

// Pixel data as bytes: 0 the language alpha, 1 R G B, 2 the pixels' memory bytes.
enum Mode : i32 { alpha_mode = 0, rgb_mode = 1, argb_mode = 2 };

// Writes an image! at head 0 for the record node (0: no pixels) of the given size.
Cell* make_at(Cell* cell, addr_t node, i32 width, i32 height);
// The clamped position an index (integer! or pair!) gives from the head, with base 1 (at, pick,
// poke) or 0 (skip); sets *out_of_range, when given, for an index outside the image.
i32 get_position(const Cell* image, const Cell* index, i32 base, bool* out_of_range);
// Pushes the pixel at the absolute position as a tuple, or none at or past the tail.
Cell* get_pixel_tuple(const Cell* image, i32 position);
bool known_format_q(Cell* binary);
// Decodes the binary from its head into a new image! pushed on the stack; none for an unknown
// signature; access `bad-media` when it cannot be decoded.
Cell* load_binary(Cell* binary);
// Decodes an image file into the result cell; access `cannot-open` with the file when it cannot
// be read, `bad-media` when it cannot be decoded.
Cell* load_file(Cell* result, Cell* file);
// load_binary for a binary! (`bad-media` when its signature is unknown), load_file into a new
// stack cell for anything else.
Cell* decode(Cell* data);
// Encodes into a new binary! (format ids 0 BMP, 1 PNG, 2 GIF, 3 JPEG, 4 TIFF) written into
// `where`, or into a new stack cell when `where` is none; a 0x0 image raises `bad-media`.
Cell* encode(Cell* image, Cell* where, i32 format);
// Pushes a new binary! of the data of every pixel in the mode.
Cell* extract_data(Cell* image, i32 mode);
// Replaces pixel data from a binary!, tuple! or integer!; returns the value.
Cell* set_data(Cell* image, Cell* value, i32 mode);
// Pushes a new image! of the image scaled to w x h.
Cell* push_resized(Cell* image, i32 width, i32 height);
// Releases the image's pixels now; later pixel access raises `bad-media`.
void delete_(Cell* image);

// Actions.
Cell* make(Cell* prototype, Cell* spec, i32 type);
Cell* to(Cell* prototype, Cell* spec, i32 type);
i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
Cell* copy(Cell* value, Cell* result, Cell* part, bool deep, Cell* types);

void init();

}  // namespace zel::image

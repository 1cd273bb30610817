// The pixel back end of image!: a table of image objects and the operations the datatype needs
// on them (make, decode, encode, clip, copy, scale, direct pixel access).
//
// Every image object is an imaging::Pixels owned by one slot of the external-handle table
// (class "image"). An image! cell points by a node to an image record, a 4-byte byte series
// holding that slot index; the cell itself keeps the position and the size. The collector marks
// the slot through the record and releases the object of an unreachable record. `delete_record`
// releases an object at once: the record then holds kDeleted and any pixel access through it
// raises access `bad-media`.
//
// Pixels live in native memory, never in the arena, so a Pixels pointer stays valid across
// allocations for as long as its record is reachable (a rooted cell holds it).
#pragma once
#include "platform/imaging/image_codecs.h"
#include "runtime/cell.h"

namespace zel::image {

using platform::imaging::Pixels;

inline constexpr i32 kDeleted = -1;

// Raises access `bad-media`: data that cannot be decoded, pixels that cannot be reached or
// encoded.
[[noreturn]] void bad_media();

// Registers the external-handle class and the collector's record marker.
void init_backend();

// A new record owning the pixels (which must have two non-zero sides); returns its node.
addr_t make_node(Pixels&& pixels);
// The width and height of a live record's pixels.
i32 width_q(addr_t node);
i32 height_q(addr_t node);
// The pixels of the cell's record: null for an image without a record; access `bad-media` when
// the record's pixels were deleted.
Pixels* lock_pixels(const Cell* image);
// A record of w x h pixels: every pixel `colour` when given, else R, G, B from successive whole
// triples of `rgb` (white once it runs out) and the language alpha from successive bytes of
// `alpha` (opaque once it runs out); the binaries are read from their positions. 0 when a side
// is 0.
addr_t make_bitmap(i32 width, i32 height, const Cell* rgb, const Cell* alpha, const Cell* colour);
// A record of the first image in the encoded bytes, or 0 when they cannot be decoded; internal
// `feature-na` when their format's codec library is missing.
addr_t decode_memory(const u8* bytes, std::size_t count);
// A record of the image in the file; 0 when it cannot be read (*readable false) or decoded; as
// decode_memory when its format's codec library is missing.
addr_t decode_file(Cell* file, bool* readable);
// The encoded image into the result cell as a new binary!: empty for an image with a zero side;
// access `bad-media` when the encoder fails, internal `feature-na` when the format's codec
// library is missing.
Cell* encode_container(Cell* image, Cell* result, int format);
// A record holding the image scaled to w x h by nearest-neighbour sampling (0 when a side is 0).
addr_t resize(Cell* image, i32 width, i32 height);
// An image! at head 0 with a copy of the rectangle x, y, w, h of the image (the caller keeps it
// inside the image and non-empty) written into the result cell.
Cell* clip(Cell* image, Cell* result, i32 x, i32 y, i32 width, i32 height);
// A record holding a copy of w x h pixels read from memory rows `stride` bytes apart (0 means
// width x 4); 0 when a side is 0.
addr_t make_from_memory(i32 width, i32 height, i32 stride, const u8* memory);
// The collector's step for a record node: marks its external slot.
void mark_record(u32* node_slot);
// The release callback of the class "image".
void release_record(void* object);
// Releases the record's pixels now.
void delete_record(addr_t node);

}  // namespace zel::image

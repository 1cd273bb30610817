// The image object table (external slots of class "image"), records, and the pixel operations
// of the back end.
#include "datatypes/image_backend.h"

#include <cstring>
#include <new>

#include "datatypes/binary.h"
#include "datatypes/file.h"
#include "datatypes/series_errors.h"
#include "datatypes/tuple.h"
#include "runtime/collector.h"
#include "runtime/externals.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "services/file_read.h"

namespace zel::image {

namespace imaging = platform::imaging;

namespace {

// Class id returned by externals::register_type in init_backend; make_node tags every stored
// Pixels with it, so init_backend must run before the first image is made.
int image_class = 0;

// Pixels live outside the arena, so arena allocations alone would seldom start a collection
// while a script makes large images: a cycle is asked for once this many bytes of pixels were
// made since the last cycle.
constexpr u64 kPixelBytesPerCycle = u64{256} << 20;
u64 pixel_bytes_made = 0;
// The collector's cycle count at the last call to count_pixel_bytes, so that call can tell whether
// a cycle has run since then.
u32 cycles_seen = 0;

void count_pixel_bytes(u64 bytes) {
  // A cycle that ran for any reason, such as arena pressure, starts the pixel count again from
  // zero.
  if (collector::state.stats.cycles != cycles_seen) {
    cycles_seen = collector::state.stats.cycles;
    pixel_bytes_made = 0;
  }
  pixel_bytes_made += bytes;
  // The trigger is strictly above 256 MiB; for example, a 100 x 100 image adds 40000 bytes. The
  // counter is not cleared here, but once the cycle count has moved, the next call resets it.
  if (pixel_bytes_made > kPixelBytesPerCycle) collector::collect();
}

// The record's 4-byte body holds the external slot index, or kDeleted.
i32* slot_of(addr_t node) { return arena::as<i32>(memory::series_of(node)->offset); }

// Pixels of w x h, every pixel `fill`; internal `no-memory` when the memory cannot be had.
Pixels blank(i32 width, i32 height, u32 fill) {
  Pixels p;
  // Callers reach this only with both sides positive, so the casts to u32 do not wrap.
  if (!imaging::allocate(p, static_cast<u32>(width), static_cast<u32>(height), fill)) {
    series_errors::no_memory();
  }
  return p;
}

// A format whose library the host lacks is a missing feature, not bad data: internal
// `feature-na`, as for digests without their library.
void require_codec(imaging::Format format) {
  if (!imaging::codec_present(format)) fire(ErrorCategory::internal, internal_error::feature_na);
}

}  // namespace

void bad_media() { fire(ErrorCategory::access, access_error::bad_media); }

void init_backend() {
  image_class = externals::register_type("image", &release_record);
  collector::set_image_marker(&mark_record);
}

addr_t make_node(Pixels&& pixels) {
  // Each element of data is one packed 32-bit pixel, so the byte count is four times the element
  // count.
  count_pixel_bytes(u64{4} * pixels.data.size());
  // The record is allocated first: a collection it starts must not meet a slot that nothing
  // marks yet.
  const addr_t node = memory::alloc_bytes(4);
  auto* object = new Pixels(std::move(pixels));
  *slot_of(node) = externals::store(object, image_class);
  // Moving the tail sets the record's length to exactly the 4 bytes that hold the slot index.
  memory::series_of(node)->tail = memory::series_of(node)->offset + 4;
  return node;
}

namespace {

Pixels& pixels_of(addr_t node) {
  // There is no kDeleted check here; lock_pixels checks it before coming here.
  return *static_cast<Pixels*>(externals::slot(*slot_of(node)).object);
}

}  // namespace

i32 width_q(addr_t node) { return static_cast<i32>(pixels_of(node).width); }
i32 height_q(addr_t node) { return static_cast<i32>(pixels_of(node).height); }

Pixels* lock_pixels(const Cell* image) {
  // A data2 of 0 means the cell has no record at all, which is a different case from a deleted
  // one.
  if (image->data2 == 0) return nullptr;
  if (*slot_of(image->data2) == kDeleted) bad_media();
  return &pixels_of(image->data2);
}

addr_t make_bitmap(i32 width, i32 height, const Cell* rgb, const Cell* alpha, const Cell* colour) {
  if (width <= 0 || height <= 0) return 0;
  if (colour) {
    const u32 r = tuple::byte_at(colour, 0), g = tuple::byte_at(colour, 1);
    const u32 b = tuple::byte_at(colour, 2);
    // The tuple's fourth byte is the language alpha, where 0 means opaque, so it is inverted; for
    // example, 64 is stored as 191. A three-byte tuple is stored fully opaque.
    const u32 a = tuple::length_of(colour) > 3 ? 255u - tuple::byte_at(colour, 3) : 255u;
    return make_node(blank(width, height, imaging::pack(r, g, b, a)));
  }
  Pixels p = blank(width, height, imaging::pack(255, 255, 255, 255));
  const std::size_t n = p.data.size();
  if (rgb) {
    Cell data = *rgb;
    // Only whole triples count, so 7 bytes give 2 pixels and the seventh byte is ignored. Pixels
    // past the data keep the white fill.
    const std::size_t triples = static_cast<std::size_t>(binary::length_from_head(&data)) / 3;
    const u8* bytes = arena::at(binary::head_address(&data));
    for (std::size_t i = 0; i < triples && i < n; ++i) {
      const u8* t = bytes + 3 * i;
      p.data[i] = imaging::pack(t[0], t[1], t[2], 255);
    }
  }
  if (alpha) {
    Cell data = *alpha;
    const std::size_t count = static_cast<std::size_t>(binary::length_from_head(&data));
    const u8* bytes = arena::at(binary::head_address(&data));
    for (std::size_t i = 0; i < count && i < n; ++i) {
      // This keeps R, G and B and puts the inverted language alpha into the top byte, as with
      // colour above.
      p.data[i] = (p.data[i] & 0x00FFFFFFu) | (static_cast<u32>(255 - bytes[i]) << 24);
    }
  }
  return make_node(std::move(p));
}

addr_t decode_memory(const u8* bytes, std::size_t count) {
  const imaging::ByteSpan data(bytes, count);
  // Sniffing first makes a known format whose codec is missing raise feature-na instead of
  // returning 0 as undecodable. An unrecognised format goes straight to decode.
  if (const std::optional<imaging::Format> format = imaging::sniff(data)) require_codec(*format);
  std::optional<Pixels> p = imaging::decode(data);
  return p ? make_node(std::move(*p)) : 0;
}

addr_t decode_file(Cell* file, bool* readable) {
  *readable = false;
  const std::optional<std::string> path = file::to_os_path(file);
  if (!path) return 0;
  const simple_io::ReadResult read = simple_io::read_file(*path, -1, -1);
  if (read.status != simple_io::IoStatus::ok) return 0;
  *readable = true;
  return decode_memory(read.bytes.data(), read.bytes.size());
}

Cell* encode_container(Cell* image, Cell* result, int format) {
  // data3 packs the width in its low 16 bits and the height in its high 16, as clip builds it.
  if ((image->data3 & 0xFFFF) == 0 || (image->data3 >> 16) == 0) {
    return binary::make_at(result, 1);
  }
  const Pixels* p = lock_pixels(image);
  if (!p) bad_media();
  require_codec(static_cast<imaging::Format>(format));
  const std::optional<imaging::Bytes> bytes =
      imaging::encode(*p, static_cast<imaging::Format>(format));
  // A binary's length is an i32, so encoded output larger than INT32_MAX bytes is treated like a
  // failed encode.
  if (!bytes || bytes->size() > static_cast<std::size_t>(INT32_MAX)) bad_media();
  *result = *binary::load(bytes->data(), static_cast<i32>(bytes->size()));
  stack::pop(1);
  return result;
}

addr_t resize(Cell* image, i32 width, i32 height) {
  const Pixels* source = lock_pixels(image);
  if (!source || width <= 0 || height <= 0) return 0;
  Pixels p = blank(width, height, 0);
  for (i32 y = 0; y < height; ++y) {
    // Index arithmetic is done in u64 so y times the source height cannot overflow. For example,
    // with a source 4 wide scaled to 2, x = 0 samples column 0 and x = 1 samples column 2.
    const u64 sy = static_cast<u64>(y) * source->height / static_cast<u64>(height);
    for (i32 x = 0; x < width; ++x) {
      const u64 sx = static_cast<u64>(x) * source->width / static_cast<u64>(width);
      p.data[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(x)] = source->data[sy * source->width + sx];
    }
  }
  return make_node(std::move(p));
}

Cell* clip(Cell* image, Cell* result, i32 x, i32 y, i32 width, i32 height) {
  const Pixels* source = lock_pixels(image);
  Pixels p = blank(width, height, 0);
  for (i32 row = 0; row < height; ++row) {
    const u32* from = source->data.data() +
                      static_cast<std::size_t>(y + row) * source->width + static_cast<u32>(x);
    std::memcpy(p.data.data() + static_cast<std::size_t>(row) * static_cast<u32>(width), from,
                static_cast<std::size_t>(width) * 4);
  }
  const addr_t node = make_node(std::move(p));
  *result = Cell{TYPE_IMAGE, 0, node,
                 static_cast<u32>(width) | (static_cast<u32>(height) << 16)};
  return result;
}

addr_t make_from_memory(i32 width, i32 height, i32 stride, const u8* memory) {
  if (width <= 0 || height <= 0) return 0;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  // With a width of 2, a row is 8 bytes; a stride of 12 skips 4 bytes of padding per row, and only
  // row_bytes are copied from each row.
  const std::size_t step = stride == 0 ? row_bytes : static_cast<std::size_t>(stride);
  Pixels p = blank(width, height, 0);
  for (i32 row = 0; row < height; ++row) {
    std::memcpy(p.data.data() + static_cast<std::size_t>(row) * static_cast<u32>(width),
                memory + static_cast<std::size_t>(row) * step, row_bytes);
  }
  return make_node(std::move(p));
}

void mark_record(u32* node_slot) {
  const i32 slot = *slot_of(*node_slot);
  // A deleted record has no slot left to mark.
  if (slot != kDeleted) externals::mark(slot, nullptr);
}

void release_record(void* object) { delete static_cast<Pixels*>(object); }

void delete_record(addr_t node) {
  i32* slot = slot_of(node);
  // Deleting twice is harmless. Storing kDeleted afterwards makes later lock_pixels calls raise
  // bad-media and makes mark_record skip the record.
  if (*slot == kDeleted) return;
  externals::remove(*slot, true);
  *slot = kDeleted;
}

}  // namespace zel::image

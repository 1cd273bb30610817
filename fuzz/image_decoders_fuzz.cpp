// Fuzz target for the image decoders: any bytes, as a binary! given to image/load-binary (PNG,
// JPEG, BMP, GIF and TIFF by signature). Undecodable data is a bad-media error, never a crash, a
// hang or an allocation past the size caps. A small decoded image is encoded again in all five
// formats and the PNG read back, so the encoders meet arbitrary pixels too.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "datatypes/binary.h"
#include "datatypes/image.h"
#include "runtime/collector.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "startup/runtime_init.h"

namespace {

using namespace zel;

constexpr i32 kReencodePixels = 4096;
constexpr i32 kFormats = 5;
constexpr i32 kPng = 1;

Cell* binary_of(const u8* data, size_t size) {
  Cell* cell = binary::make_at(stack::alloc_slot(), static_cast<i32>(size));
  SeriesBuffer* buffer = memory::series_of(cell->data2);
  if (size) std::memcpy(arena::at(buffer->offset), data, size);
  buffer->tail = buffer->offset + static_cast<u32>(size);
  return cell;
}

void reencode(Cell* decoded) {
  Cell none{TYPE_NONE, 0, 0, 0};
  for (i32 format = 0; format < kFormats; ++format) {
    Cell* encoded = image::encode(decoded, &none, format);
    if (format == kPng) {
      Cell* back = image::load_binary(encoded);
      if (type_of(back) != TYPE_IMAGE || image::pixel_count(back) != image::pixel_count(decoded)) {
        __builtin_trap();
      }
      image::delete_(back);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    runtime::init();
    collector::state.active = true;
    return true;
  }();
  (void)ready;
  if (size > 1 << 20) return 0;
  Cell* const top = stack::record.top;
  try {
    Cell* decoded = image::load_binary(binary_of(data, size));
    if (type_of(decoded) == TYPE_IMAGE) {
      if (image::pixel_count(decoded) <= kReencodePixels) reencode(decoded);
      image::delete_(decoded);
    }
  } catch (const FiredError& e) {
    // Only bad-media may come out of a decoder, and nothing out of re-encoding.
    if (e.category != ErrorCategory::access) __builtin_trap();
  }
  stack::record.top = top;
  return 0;
}

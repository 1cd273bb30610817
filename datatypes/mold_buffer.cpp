// The mold buffer (mold_buffer.h).
#include "datatypes/mold_buffer.h"

#include <cstring>

#include "datatypes/string.h"
#include "runtime/collector.h"
#include "runtime/memory.h"

namespace zel::mold_buffer {

namespace {

Cell g_buffer{TYPE_NONE, 0, 0, 0};
bool g_held = false;

void mark() {
  if (type_of(&g_buffer) == TYPE_STRING) collector::mark_block(&g_buffer, &g_buffer + 1);
}

i32 size_of(const Cell* string) { return memory::series_of(string->data2)->size; }

// Keeps the buffer of `string` (which stays its owner's until it is copied out).
void keep(const Cell* string) {
  static const bool registered = [] {
    collector::register_(&mark);
    return true;
  }();
  (void)registered;
  g_buffer = *string;
}

// Replaces the string in `out` by a copy of its first `length` codepoints in a string of their
// exact size, with the same unit.
void copy_out(Cell* out, i32 length) {
  const u32 unit = memory::unit_of(memory::series_of(out->data2));
  Cell copy{};
  string::make_at_unit(&copy, length, unit);
  const SeriesBuffer* from = memory::series_of(out->data2);
  SeriesBuffer* to = memory::series_of(copy.data2);
  const u32 bytes = static_cast<u32>(length) * unit;
  std::memcpy(arena::at(to->offset), arena::at(from->offset), bytes);
  to->tail = to->offset + bytes;
  *out = copy;
}

}  // namespace

void reset() {
  g_buffer = Cell{TYPE_NONE, 0, 0, 0};
  g_held = false;
}

Lease::Lease(Cell* out) {
  if (g_held) {
    string::make_at(out, 16);
    return;
  }
  g_held = holder_ = true;
  if (type_of(&g_buffer) != TYPE_STRING) {
    string::make_at(out, 16);
    return;
  }
  string::reset(&g_buffer);
  *out = g_buffer;
  shared_ = true;
}

Lease::~Lease() {
  if (!holder_) return;
  g_held = false;
  if (type_of(&g_buffer) == TYPE_STRING && size_of(&g_buffer) > kKeptBytes) reset();
}

void Lease::finish(Cell* out, i32 limit) {
  i32 length = string::length_from_head(out);
  if (limit > 0 && length > limit) {
    if (!shared_) string::truncate_at(memory::buffer_of(out->data2), limit);
    length = limit;
  }
  if (!shared_) {
    if (!holder_ || size_of(out) < kAdoptBytes || size_of(out) > kKeptBytes) return;
    keep(out);
  }
  copy_out(out, length);
}

}  // namespace zel::mold_buffer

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

void make_buffer() {
  static const bool registered = [] {
    collector::register_(&mark);
    return true;
  }();
  (void)registered;
  string::make_at(&g_buffer, 256);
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
  if (type_of(&g_buffer) != TYPE_STRING) make_buffer();
  string::reset(&g_buffer);
  *out = g_buffer;
  g_held = shared_ = true;
}

Lease::~Lease() {
  if (!shared_) return;
  g_held = false;
  if (memory::series_of(g_buffer.data2)->size > kKeptBytes) reset();
}

void Lease::finish(Cell* out, i32 limit) {
  i32 length = string::length_from_head(out);
  if (limit > 0 && length > limit) {
    if (!shared_) string::truncate_at(memory::buffer_of(out->data2), limit);
    length = limit;
  }
  if (!shared_) return;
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

}  // namespace zel::mold_buffer

// Boot routines that build small values from integers: the colour and address tuples, and the
// count of UTF-8 characters between two positions of a binary.
//
// Every tuple component is reduced to one byte (taken modulo 256), so no component spills into
// its neighbour; a negative component is refused with `invalid-arg`, checked in argument order.
#include "boot/routines/routine_tables.h"
#include "datatypes/series.h"
#include "datatypes/tuple.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/utf8_decoder.h"

namespace zel::routines {

namespace {

// The first `count` arguments packed one byte each, the first in the lowest byte.
u32 packed_bytes(int count) {
  u32 packed = 0;
  for (int i = 0; i < count; ++i) {
    const Cell* c = stack::arguments() + i;
    const i32 v = static_cast<i32>(c->data2);
    if (v < 0) fire(ErrorCategory::script, script_error::invalid_arg, c);
    packed |= static_cast<u32>(v & 0xFF) << (8 * i);
  }
  return packed;
}

void tuple_of(int count) {
  const u32 packed = packed_bytes(count);
  stack::set_last(tuple::push(count, packed, 0, 0));
}

void as_color() { tuple_of(3); }
void as_ipv4() { tuple_of(4); }
void as_rgba() { tuple_of(4); }

// Counts from start's position to pos's index, both in start's buffer; a pos index past the
// buffer's tail counts to the tail, one before start counts nothing.
void count_chars() {
  const Cell* start = stack::arguments();
  const Cell* pos = start + 1;
  const SeriesBuffer* b = memory::series_of(start->data2);
  const u32 size = b->tail - b->offset;
  const u32 from = series::head_index(start) < 0 ? 0 : static_cast<u32>(series::head_index(start));
  u32 to = static_cast<u32>(series::head_index(pos));
  if (to > size) to = size;
  const u8* base = arena::as<u8>(b->offset);
  const i32 n = from < to ? unicode::count_utf8_chars(base + from, base + to) : 0;
  const Cell result{TYPE_INTEGER, 0, static_cast<u32>(n), 0};
  stack::set_last(&result);
}

constexpr Entry kTuples[] = {
    {"as-color", &as_color},
    {"as-ipv4", &as_ipv4},
    {"as-rgba", &as_rgba},
    {"count-chars", &count_chars},
};

}  // namespace

std::span<const Entry> tuples_table() { return kTuples; }

}  // namespace zel::routines

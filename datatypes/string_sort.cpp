// sort of string!: comparators per unit size (folding case unless /case), records with /skip,
// a field with /compare and an integer, and a comparator function through sort_callback.
#include <utility>

#include "datatypes/series.h"
#include "datatypes/series_owner.h"
#include "datatypes/series_sort.h"
#include "datatypes/sort_callback.h"
#include "datatypes/string.h"
#include "datatypes/string_edit.h"
#include "datatypes/vector.h"
#include "datatypes/vector_elements.h"
#include "runtime/case_folding.h"
#include "runtime/code_units.h"
#include "runtime/memory.h"
#include "runtime/series.h"
#include "runtime/sort.h"
#include "runtime/stack.h"

namespace zel::string_edit {

namespace {

using series_sort::kReverse;
using series_sort::kWholeRecords;

// The context word of the comparators: the unit in bits 0-2, bit 3 set for /case.
constexpr u32 kCaseBit = 8;

u32 fold(u32 cp, u32 unit) {
  if (unit == 1) return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
  return static_cast<u32>(case_::change(static_cast<i32>(cp), true));
}

// The units of a record that a comparison looks at: one unit at the offset the flags give, or
// the whole record (its length in the flags) with kWholeRecords.
std::pair<u32, u32> compared_units(u32 flags) {
  if (flags & kWholeRecords) return {0, flags >> 2};
  return {flags >> 2, 1};
}

i32 compare_units(const void* a, const void* b, u32 context, u32 flags) {
  const u8* x = static_cast<const u8*>(a);
  const u8* y = static_cast<const u8*>(b);
  const u32 unit = context & 7;
  const bool case_ = (context & kCaseBit) != 0;
  const auto [from, count] = compared_units(flags);
  for (u32 i = from; i < from + count; ++i) {
    u32 p = unicode::read_unit(x + i * unit, unit);
    u32 q = unicode::read_unit(y + i * unit, unit);
    if (!case_) {
      p = fold(p, unit);
      q = fold(q, unit);
    }
    if (p != q) {
      const i32 d = p < q ? -1 : 1;
      return (flags & kReverse) ? -d : d;
    }
  }
  return 0;
}

// Vector elements sort as the numbers they are: signed integers, code points or floats; never
// folded. The context word holds the element width in bits 0-3, kFloatBit for float elements and
// kCharBit for char elements.
constexpr u32 kFloatBit = 16;
constexpr u32 kCharBit = 32;

i32 compare_elements(const void* a, const void* b, u32 context, u32 flags) {
  const u32 width = context & 15;
  const auto [from, count] = compared_units(flags);
  for (u32 i = from; i < from + count; ++i) {
    const addr_t x = arena::address_of(static_cast<const u8*>(a) + i * width);
    const addr_t y = arena::address_of(static_cast<const u8*>(b) + i * width);
    i32 d = 0;
    if (context & kFloatBit) {
      const double p = vector::detail::read_float(x, static_cast<i32>(width));
      const double q = vector::detail::read_float(y, static_cast<i32>(width));
      d = p < q ? -1 : (p > q ? 1 : 0);
    } else {
      const u32 type = (context & kCharBit) ? TYPE_CHAR : TYPE_INTEGER;
      const i64 p = vector::detail::read_element(x, static_cast<i32>(width), type);
      const i64 q = vector::detail::read_element(y, static_cast<i32>(width), type);
      d = p < q ? -1 : (p > q ? 1 : 0);
    }
    if (d != 0) return (flags & kReverse) ? -d : d;
  }
  return 0;
}

void make_argument(Cell* series, i32 index, i32 record, bool whole, Cell* out) {
  if (!whole && type_of(series) == TYPE_VECTOR) {
    *out = *vector::get_value(vector::detail::element_at(series, index),
                              vector::detail::width_of(series), series->data3);
    stack::pop(1);
    return;
  }
  if (!whole) {
    *out = Cell{TYPE_CHAR, 0, string::char_at(series, index), 0};
    return;
  }
  out->header = TYPE_UNSET;
  const addr_t node = series::copy_part(series->data2, index, record);
  *out = Cell{TYPE_STRING, 0, node, 0};
}

}  // namespace

Cell* sort(Cell* series, const SortArgs& args) {
  series::clamp_head(series);
  i32 head = static_cast<i32>(series->data1);
  i32 length = series::abs_length_q(series) - head;
  if (!series_sort::apply_part(series, head, length, args.part)) return series;
  const bool by_function =
      stack::present_q(args.comparator) && type_of(args.comparator) == TYPE_FUNCTION;
  i32 size;
  const u32 flags = series_sort::record_flags(length, args, by_function, size);
  if (owner::check(series, owner::Event::sort, nullptr, head, 0)) {
    length = series_sort::left_after_owner(series, head, length);
  }
  const u32 records = length > 0 ? static_cast<u32>(length / size) : 0;
  if (by_function) {
    sort_callback::sort(sort_callback::Job{series, args.comparator, head, static_cast<i32>(records),
                                           size, args.all, args.reverse, args.stable,
                                           &make_argument});
  } else if (records > 1) {
    const u32 unit = memory::unit_of(memory::series_of(series->data2));
    const bool vector = type_of(series) == TYPE_VECTOR;
    const bool floats = vector && vector::detail::float_type_q(series->data3);
    const bool chars = vector && series->data3 == TYPE_CHAR;
    const u32 context = vector ? unit | (floats ? kFloatBit : 0) | (chars ? kCharBit : 0)
                               : unit | (args.case_ ? kCaseBit : 0);
    series_sort::run(arena::at(series::first_of(series) + static_cast<u32>(head) * unit), records,
                     static_cast<u32>(size) * unit, context, flags, args.stable,
                     vector ? &compare_elements : &compare_units);
  }
  owner::check(series, owner::Event::sorted, nullptr, head, 0);
  return series;
}

}  // namespace zel::string_edit

// vector! insert, append and change, and the registration of the type. Values are gathered
// and checked against the element type before the buffer is touched, so a refused value
// leaves the vector unchanged, and a vector changed from itself reads its old elements.
#include <algorithm>
#include <cstring>
#include <vector>

#include "datatypes/block.h"
#include "datatypes/registry.h"
#include "datatypes/vector.h"
#include "datatypes/vector_elements.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::vector {

using namespace detail;

namespace {

// Blocks, parens and hashes contribute their values one by one.
bool list_q(u32 t) { return t == TYPE_BLOCK || t == TYPE_PAREN || t == TYPE_HASH; }

// The value's type must equal the element type in payload 3 exactly, so a char! is refused by an
// integer vector.
void check_type(const Cell* vector, const Cell* value) {
  if (type_of(value) != vector->data3) {
    const Cell v = *value;
    fire(ErrorCategory::script, script_error::invalid_arg, &v);
  }
}

// The values a value contributes: a block's values from its head (at most `limit` when it is
// positive), another vector's elements from its position, or the value itself.
std::vector<Cell> contributed(Cell* vector, Cell* value, i32 limit, bool paths, bool vectors) {
  // paths and vectors are set only by change. They let a path's values, or another vector's
  // elements, contribute one by one. Insert treats a vector as one value, which check_type then
  // refuses.
  std::vector<Cell> values;
  const u32 t = type_of(value);
  if (list_q(t) || (paths && block::path_q(t))) {
    Cell b = *value;
    i32 n = block::length_from_head(&b);
    // limit carries insert's /part. Zero or a negative number takes every value, which is why
    // change passes 0.
    if (limit > 0) n = std::min(n, limit);
    for (i32 i = 0; i < n; ++i)
      values.push_back(*block::abs_cell_at(&b, static_cast<i32>(b.data1) + i));
  } else if (vectors && t == TYPE_VECTOR) {
    Cell v = *value;
    for (i32 i = head_of(&v); i < count_of(&v); ++i) {
      // Each element is pushed by get_value, copied into the list and popped at once.
      values.push_back(*get_value(element_at(&v, i), width_of(&v), v.data3));
      stack::pop(1);
    }
  } else {
    values.push_back(*value);
  }
  // For example, inserting [1 2.0] into an integer vector raises invalid-arg on 2.0 and inserts
  // nothing.
  for (const Cell& c : values) check_type(vector, &c);
  return values;
}

// The caller forms the count in 64 bits, so 2 values with 1200000000 copies raise no-memory even
// at width 1 instead of wrapping.
i32 checked_count(i64 count, i32 width) {
  if (count * width > INT32_MAX) fire(ErrorCategory::internal, internal_error::no_memory);
  return static_cast<i32>(count);
}

// Makes room for `extra` more elements and moves the elements from `at` up by `extra`.
void open_gap(Cell* v, i32 at, i32 extra) {
  const i32 width = width_of(v);
  const i32 n = count_of(v);
  const i64 bytes = static_cast<i64>(n + extra) * width;
  if (bytes > INT32_MAX) fire(ErrorCategory::internal, internal_error::no_memory);
  addr_t b = memory::buffer_of(v->data2);
  // Past the buffer's data end, the buffer is replaced by a copy with room for twice the needed
  // bytes, capped at INT32_MAX. The buffer is fetched again after that because it may have moved.
  if (memory::buffer(b)->offset + static_cast<u32>(bytes) > memory::data_end(b)) {
    b = memory::expand_series_copy(b, static_cast<i32>(std::min<i64>(2 * bytes, INT32_MAX)));
  }
  SeriesBuffer* s = memory::buffer(b);
  const addr_t from = s->offset + static_cast<u32>(at * width);
  // The elements from at to the old tail shift up by extra elements. The ranges overlap, which
  // memmove handles. The gap keeps stale bytes until write_run fills it.
  std::memmove(arena::at(from + static_cast<u32>(extra * width)), arena::at(from), s->tail - from);
  s->tail += static_cast<u32>(extra * width);
}

// Writes the values dup times in order from at, e.g. [1 2] with dup 2 at index 3 fills elements 3
// to 6 with 1 2 1 2. The caller must already have made room.
void write_run(Cell* v, i32 at, const std::vector<Cell>& values, i32 dup) {
  const i32 width = width_of(v);
  i32 i = at;
  for (i32 d = 0; d < dup; ++d) {
    for (const Cell& c : values) set_element(element_at(v, i++), &c, width);
  }
}

}  // namespace

Cell* insert(Cell* series, Cell* value, const InsertArgs& args) {
  const i32 head = head_of(series);
  const std::vector<Cell> values = contributed(series, value, args.part, false, false);
  if (values.empty() || args.dup < 1) return series;
  const i32 total = checked_count(static_cast<i64>(values.size()) * args.dup, width_of(series));
  // Append, or a head already at the tail, adds at the tail; otherwise the run goes in at the
  // head. Without append, the head moves past the run, so head 1 with 3 new elements ends at head
  // 4.
  const i32 at = args.append || head == count_of(series) ? count_of(series) : head;
  open_gap(series, at, total);
  write_run(series, at, values, args.dup);
  if (!args.append) series->data1 = static_cast<u32>(at + total);
  return series;
}

Cell* change(Cell* series, Cell* value, const InsertArgs& args) {
  const i32 head = head_of(series);
  const i32 left = count_of(series) - head;
  const std::vector<Cell> values = contributed(series, value, 0, true, true);
  // A /dup below 1 writes nothing, so change with /part then only removes elements.
  const i32 copies = args.dup < 1 ? 0 : args.dup;
  const i32 total = checked_count(static_cast<i64>(values.size()) * copies, width_of(series));
  // /part sets how many elements from the head are replaced, clamped to what is left. Without it,
  // as many are replaced as are written. So writing 2 values with 1 element left removes 1 element
  // and grows the vector by 1.
  const i32 removed = args.part >= 0 ? std::min(args.part, left) : std::min(total, left);
  const i32 width = width_of(series);
  if (total > removed) {
    open_gap(series, head + removed, total - removed);
  } else if (total < removed) {
    SeriesBuffer* s = memory::series_of(series->data2);
    const addr_t to = element_at(series, head + total);
    const addr_t from = element_at(series, head + removed);
    std::memmove(arena::at(to), arena::at(from), s->tail - from);
    s->tail -= static_cast<u32>((removed - total) * width);
  }
  write_run(series, head, values, copies);
  // The head ends just after the written run, clamped to the count.
  series->data1 = static_cast<u32>(std::min(head + total, count_of(series)));
  return series;
}

namespace {

// Each wrapper passes its operation index in the Op order of the math unit: 0 for add up to 7 for
// xor.
Cell* add() { return do_math(0); }
Cell* subtract() { return do_math(1); }
Cell* multiply() { return do_math(2); }
Cell* divide() { return do_math(3); }
Cell* remainder() { return do_math(4); }
Cell* or_tilde() { return do_math(5); }
Cell* and_tilde() { return do_math(6); }
Cell* xor_tilde() { return do_math(7); }

}  // namespace

// append and insert share one handler and are told apart by args.append. swap is marked absent,
// and kUnitSeriesSlots fills the actions not listed here.
void init() {
  datatype::register_(TYPE_VECTOR, TYPE_STRING, "vector!",
                      datatype::entries({{Slot::make, &make},
                                         {Slot::form, &form},
                                         {Slot::mold, &mold},
                                         {Slot::compare, &compare},
                                         {Slot::add, &add},
                                         {Slot::divide, &divide},
                                         {Slot::multiply, &multiply},
                                         {Slot::remainder, &remainder},
                                         {Slot::subtract, &subtract},
                                         {Slot::and_tilde, &and_tilde},
                                         {Slot::or_tilde, &or_tilde},
                                         {Slot::xor_tilde, &xor_tilde},
                                         {Slot::append, &insert},
                                         {Slot::insert, &insert},
                                         {Slot::change, &change},
                                         {Slot::swap, datatype::absent}},
                                        datatype::kUnitSeriesSlots));
}

}  // namespace zel::vector

// Series positions and the series! actions: position moves, pick, poke and copy.
#include "datatypes/series.h"

#include "datatypes/series_edit.h"

#include "datatypes/block.h"
#include "datatypes/char.h"
#include "datatypes/constants.h"
#include "datatypes/hash.h"
#include "datatypes/image.h"
#include "datatypes/integer.h"
#include "datatypes/logic.h"
#include "datatypes/names.h"
#include "datatypes/ownership.h"
#include "datatypes/pair.h"
#include "datatypes/registry.h"
#include "datatypes/series_owner.h"
#include "datatypes/string.h"
#include "datatypes/vector.h"
#include "runtime/code_units.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/series.h"
#include "runtime/stack.h"

namespace zel::series {

namespace {

// Argument i of the running action's frame; index 0 is the series.
Cell* arg(i32 i) { return stack::argument(i); }

addr_t head_address(const Cell* s) {
  // A negative head counts as the first unit. With 4-byte units (shift 2), head 3 lies 12 bytes
  // past the start.
  const i32 head = head_index(s) < 0 ? 0 : head_index(s);
  return first_of(s) + (static_cast<u32>(head) << unit_shift_of(s));
}

[[noreturn]] void invalid_arg(const Cell* value) {
  const Cell v = *value;
  fire(ErrorCategory::script, script_error::invalid_arg, &v);
}

bool cell_series_q(u32 type) { return block::any_block_q(type) || type == TYPE_MAP; }

// The absolute position of pick and poke, or -1 when out of range.
i32 pick_position(const Cell* s, i32 n) {
  // Index 0 picks nothing. A positive n counts from 1 at the head and a negative n counts back
  // from it: with head 2, n = 1 gives 2 and n = -1 gives 1. The sum is taken in 64 bits so that
  // extreme indexes cannot overflow.
  if (n == 0) return -1;
  const i64 pos = static_cast<i64>(head_index(s)) + (n > 0 ? static_cast<i64>(n) - 1 : n);
  return pos < 0 || pos >= abs_length_q(s) ? -1 : static_cast<i32>(pos);
}

}  // namespace

bool at_tail_q(const Cell* s) { return head_address(s) >= memory::series_of(s->data2)->tail; }

i32 abs_length_q(const Cell* s) {
  // An image's record holds no pixels: its length is its pixel count.
  if (type_of(s) == TYPE_IMAGE) return image::pixel_count(s);
  // Length in units, not bytes: 12 bytes with 4-byte units (shift 2) give 3.
  const SeriesBuffer* b = memory::series_of(s->data2);
  return static_cast<i32>((b->tail - b->offset) >> unit_shift_of(s));
}

bool move_head(Cell* s, i32 n) {
  // A target past the tail leaves the head as it was, but still answers true: with length 5 and
  // head 3, n = 2 moves the head to 5 and n = 4 leaves it at 3; both answer true. Negative targets
  // are stored.
  const i64 target = static_cast<i64>(head_index(s)) + n;
  if (target >= INT32_MIN && target <= abs_length_q(s)) s->data1 = static_cast<u32>(target);
  return target >= abs_length_q(s);
}

i32 get_length(Cell* s, bool whole) {
  const i32 length = abs_length_q(s);
  if (whole) return length;
  // A head past the tail, left by shortening through another value, is written back to the tail,
  // and the length is 0; a negative head counts the whole buffer.
  if (head_index(s) > length) {
    s->data1 = static_cast<u32>(length);
    return 0;
  }
  return head_index(s) < 0 ? length : length - head_index(s);
}

void clamp_head(Cell* s) {
  if (head_index(s) > abs_length_q(s)) s->data1 = static_cast<u32>(abs_length_q(s));
}

// Base 1 gives `at` semantics (1 is the current position), base 0 gives `skip`. The result is
// clamped to 0 through the length: with head 2 and length 4, `at 3` gives 4 and `skip 3` gives 5,
// clamped to 4.
i32 get_position(i32 base) {
  const Cell* s = arg(0);
  const Cell* offset = arg(1);
  if (type_of(offset) != TYPE_INTEGER) invalid_arg(offset);
  const i32 n = static_cast<i32>(offset->data2);
  i64 pos = head_index(s);
  pos += (base == 1 && n > 0) ? static_cast<i64>(n) - 1 : n;
  if (pos < 0) return 0;
  return pos > abs_length_q(s) ? abs_length_q(s) : static_cast<i32>(pos);
}

// For a position in the same buffer, the count is its distance from s's head: heads 2 and 5 give
// 3, and a part before s gives a negative count. The distance is clamped to the i32 range.
i32 part_count(const Cell* s, const Cell* part) {
  if (type_of(part) == TYPE_INTEGER) return static_cast<i32>(part->data2);
  if (type_of(part) == type_of(s) && part->data2 == s->data2) {
    const i64 d = static_cast<i64>(head_index(part)) - head_index(s);
    return d > INT32_MAX ? INT32_MAX : (d < INT32_MIN ? INT32_MIN : static_cast<i32>(d));
  }
  const Cell refinement = names::word("part", TYPE_REFINEMENT);
  const Cell p = *part;
  fire(ErrorCategory::script, script_error::invalid_refine_arg, &refinement, &p);
}

// True only at index 0, so a negative head is not the head.
Cell* head_q() { return logic::box(head_index(arg(0)) == 0); }
Cell* tail_q() { return logic::box(at_tail_q(arg(0))); }
// Index is 1-based: head index 0 answers 1.
Cell* index_q() { return integer::box(head_index(arg(0)) + 1); }
i32 length_q(Cell* s) { return get_length(s, false); }

// Moves the argument cell in place and answers it, as `skip`, `head` and `tail` do.
Cell* at() {
  arg(0)->data1 = static_cast<u32>(get_position(1));
  return arg(0);
}

Cell* skip() {
  arg(0)->data1 = static_cast<u32>(get_position(0));
  return arg(0);
}

Cell* back() {
  Cell* s = arg(0);
  // Never steps below 0; a head already negative stays where it is.
  if (head_index(s) > 0) s->data1 = s->data1 - 1;
  return s;
}

Cell* next() {
  Cell* s = arg(0);
  // Stops at the tail: a head equal to the length stays.
  if (head_index(s) + 1 <= abs_length_q(s)) s->data1 = s->data1 + 1;
  return s;
}

Cell* head() {
  arg(0)->data1 = 0;
  return arg(0);
}

Cell* tail() {
  arg(0)->data1 = static_cast<u32>(abs_length_q(arg(0)));
  return arg(0);
}

Cell* pick(Cell* s, i32 index, Cell*) {
  const i32 pos = pick_position(s, index);
  // Out-of-range picks answer the shared none constant rather than raising an error.
  if (pos < 0) return &constants::none_value;
  const u32 type = type_of(s);
  // Cell series answer the cell inside the buffer itself, not a copy.
  if (cell_series_q(type)) return block::abs_cell_at(s, pos);
  const u32 unit = memory::unit_of(memory::series_of(s->data2));
  if (type == TYPE_VECTOR) {
    // Vector elements are read with the buffer's unit and the element type kept in payload 3.
    return vector::get_value(first_of(s) + (static_cast<u32>(pos) << unit_shift_of(s)),
                             static_cast<i32>(unit), s->data3);
  }
  const u32 cp = string::get_char(first_of(s) + (static_cast<u32>(pos) << unit_shift_of(s)), unit);
  // Binary units answer integer!, and every other unit series answers char!.
  return type == TYPE_BINARY ? integer::push(static_cast<i32>(cp)) : char_::push(cp);
}

namespace {

// Writes the value at an absolute position: a cell, a vector element, a byte or a codepoint
// (widening the string when it needs a larger unit).
void store(Cell* s, i32 pos, Cell* value) {
  const u32 type = type_of(s);
  // After a cell is written into a hash!, its index for that position is updated.
  if (cell_series_q(type)) {
    *block::abs_cell_at(s, pos) = *value;
    if (type == TYPE_HASH) hash::index_changed(s, pos, 1);
    return;
  }
  const addr_t at = first_of(s) + (static_cast<u32>(pos) << unit_shift_of(s));
  if (type == TYPE_VECTOR) {
    // The element width is given in bytes, 1 << shift.
    vector::set_element(at, value, static_cast<i32>(1u << unit_shift_of(s)));
  } else if (type == TYPE_BINARY) {
    *arena::at(at) = static_cast<u8>(value->data2);
  } else {
    // poke_char gets the buffer itself because it may widen the string's unit to hold the
    // codepoint.
    string::poke_char(memory::buffer_of(s->data2), at, value->data2);
  }
}

}  // namespace

// The owner of the series hears of the change before and after it; its handler may refuse it
// by raising an error, and may run code that moves the cells the arguments point into, so the
// series and the value are kept as rooted copies.
// A handler that cut the series below the position makes the poke fail as out of range.
Cell* poke(Cell* s, i32 index, Cell* value, Cell*) {
  // Raises `out-of-range` with the index as given, so the error shows the caller's value, not the
  // absolute position.
  const auto checked_position = [index](Cell* series) {
    const i32 pos = pick_position(series, index);
    if (pos < 0) {
      const Cell i{TYPE_INTEGER, 0, static_cast<u32>(index), 0};
      fire(ErrorCategory::script, script_error::out_of_range, &i);
    }
    return pos;
  };
  i32 pos = checked_position(s);
  const u32 type = type_of(s);
  // A vector takes only values of its element type (payload 3); a binary takes integer! or char!;
  // any other unit series takes only char!; cell series take any value.
  if (type == TYPE_VECTOR && type_of(value) != s->data3) invalid_arg(value);
  if (type == TYPE_BINARY && type_of(value) != TYPE_INTEGER && type_of(value) != TYPE_CHAR) {
    invalid_arg(value);
  }
  if (!cell_series_q(type) && type != TYPE_VECTOR && type != TYPE_BINARY &&
      type_of(value) != TYPE_CHAR) {
    invalid_arg(value);
  }
  Cell series = *s;
  Cell v = *value;
  CellRoot keep_series(series), keep_value(v);
  // A true answer from the check makes the position be recomputed on the series copy, which the
  // handler may have changed.
  if (owner::check(&series, owner::Event::poke, &v, pos, 1)) pos = checked_position(&series);
  store(&series, pos, &v);
  owner::check(&series, owner::Event::poked, &v, pos, 1);
  // Answers the original value argument, not the rooted copy.
  return value;
}


Cell* copy(Cell* s, Cell* result, Cell* part, bool, Cell*) {
  i64 count = get_length(s, false);
  i64 start = head_index(s) < 0 ? 0 : head_index(s);
  if (stack::present_q(part) && type_of(part) == TYPE_PAIR) {
    // x..y in positions from the head: x counts from 1, a negative x from before the head.
    const i64 x = pair::x_of(part);
    // E.g. head 0 with part 2x5 starts at 1 and copies 3; x of 0 starts at the head itself.
    start += x > 0 ? x - 1 : x;
    if (start < 0) start = 0;
    count = pair::y_of(part) < x ? 0 : pair::y_of(part) - x;
  } else if (stack::present_q(part)) {
    count = part_count(s, part);
    // A negative count copies the units before the head: head 5 with part -2 copies from 3, 2
    // units; head 1 with part -3 would start at -2, so it copies the 1 unit before the head, from
    // 0.
    if (count < 0) {
      start += count;
      count = -count;
      if (start < 0) {
        count = head_index(s);
        start = 0;
      }
    }
  }
  const i64 length = abs_length_q(s);
  // A start past the tail yields an empty copy at the tail; otherwise the count is clamped to what
  // remains after the start.
  if (start > length) {
    start = length;
    count = 0;
  }
  count = count < 0 ? 0 : (count > length - start ? length - start : count);
  // Unless the result is s itself, its slot is set to unset before the copy is allocated, so it
  // holds no old value meanwhile.
  if (result != s) result->header = TYPE_UNSET;
  // The copy keeps only the type and the new-line flag, starts at head 0, and for a vector keeps
  // the element type in payload 3.
  const u32 header = (s->header & kTypeMask) | (s->header & kNewLineFlag);
  const u32 extra = type_of(s) == TYPE_VECTOR ? s->data3 : 0;
  const addr_t node = series::copy_part(s->data2, static_cast<i32>(start), static_cast<i32>(count));
  *result = Cell{header, 0, node, extra};
  return result;
}

void init() {
  // series! is a root type with no parent: each slot not listed here is absent.
  datatype::register_(
      TYPE_SERIES, 0, "series!",
      datatype::entries({{Slot::at, &at}, {Slot::back, &back}, {Slot::copy, &copy},
                         {Slot::head, &head}, {Slot::head_q, &head_q}, {Slot::index_q, &index_q},
                         {Slot::length_q, &length_q}, {Slot::next, &next}, {Slot::pick, &pick},
                         {Slot::poke, &poke}, {Slot::skip, &skip}, {Slot::tail, &tail},
                         {Slot::tail_q, &tail_q}, {Slot::clear, &series_edit::clear},
                         {Slot::remove, &series_edit::remove},
                         {Slot::reverse, &series_edit::reverse}, {Slot::move, &series_edit::move},
                         {Slot::random, &series_edit::random},
                         {Slot::reflect, &ownership::reflect_owned},
                         {Slot::modify, &ownership::modify_owned}},
                        datatype::absent));
}

}  // namespace zel::series

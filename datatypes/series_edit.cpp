// clear, remove, reverse, move and the raw take of every series type.
#include "datatypes/series_edit.h"

#include <cstring>
#include <optional>
#include <vector>

#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/hash.h"
#include "datatypes/names.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/series_errors.h"
#include "datatypes/series_owner.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/murmur.h"
#include "runtime/roots.h"
#include "runtime/series.h"
#include "runtime/stack.h"
#include "services/random.h"

namespace zel::series_edit {

namespace {

using owner::Event;

// data2 holds the series node; series_of resolves it to the buffer header, whose tail marks the
// end of the used units.
SeriesBuffer* buf(const Cell* s) { return memory::series_of(s->data2); }
// Units are always a power of two in bytes: a shift of 4 gives the 16-byte cell, 0 a byte.
u32 unit_bytes(const Cell* s) { return 1u << series::unit_shift_of(s); }
// Indexes count from the buffer's first unit, not from the head: index 3 with a shift of 1 is
// first + 6.
addr_t unit_address(const Cell* s, i32 index) {
  return series::first_of(s) + (static_cast<u32>(index) << series::unit_shift_of(s));
}
// Only the tail moves; the bytes past the new length stay in the buffer.
void set_length(const Cell* s, i32 n) { buf(s)->tail = unit_address(s, n); }

// Swaps in 64-byte chunks so that a record of any size needs only a fixed stack buffer: 80 bytes
// go as 64 and then 16.
void swap_units(addr_t a, addr_t b, u32 bytes) {
  u8 temporary[64];
  u8* x = arena::at(a);
  u8* y = arena::at(b);
  for (u32 done = 0; done < bytes; done += sizeof temporary) {
    const u32 n = bytes - done < sizeof temporary ? bytes - done : sizeof temporary;
    std::memcpy(temporary, x + done, n);
    std::memcpy(x + done, y + done, n);
    std::memcpy(y + done, temporary, n);
  }
}

bool string_kind_q(u32 t) {
  return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_TAG ||
         t == TYPE_EMAIL || t == TYPE_REF;
}

// Any other target type makes move raise expect-arg before anything is changed.
bool movable_target_q(u32 t) {
  return block::any_block_q(t) || string_kind_q(t) || t == TYPE_BINARY || t == TYPE_VECTOR ||
         t == TYPE_IMAGE;
}

// Raises move-bad with the datatypes of both values; fire does not return.
[[noreturn]] void move_bad(const Cell* origin, const Cell* target) {
  const Cell a = datatype::value(type_of(origin));
  const Cell b = datatype::value(type_of(target));
  fire(ErrorCategory::script, script_error::move_bad, &a, &b);
}

// Removes `count` units at `index` (cut at the tail), the rest moving down.
void cut(Cell* s, i32 index, i32 count) {
  // A start at or past the tail, or a count of 0 or less, removes nothing. Length 10, index 8,
  // count 5 clamps the count to 2 and sets the length to 8.
  const i32 length = series::abs_length_q(s);
  if (index >= length || count <= 0) return;
  if (count > length - index) count = length - index;
  const addr_t at = unit_address(s, index);
  const addr_t from = unit_address(s, index + count);
  // memmove, because the units that move down overlap the ones they overwrite.
  std::memmove(arena::at(at), arena::at(from), buf(s)->tail - from);
  set_length(s, length - count);
  // A hash! is also told which positions left, after the units have moved.
  if (type_of(s) == TYPE_HASH) hash::index_removed(s, index, count);
}

}  // namespace

addr_t reserve(Cell* series, u64 bytes, bool twice) {
  // The size check comes first, so a failing request changes nothing. A buffer with room for
  // offset + bytes is answered unchanged; otherwise the copy may live elsewhere, so callers read
  // buffer addresses again after this call.
  addr_t b = memory::buffer_of(series->data2);
  if (bytes > memory::kMaxSeriesBytes) series_errors::no_memory();
  if (memory::buffer(b)->offset + bytes <= memory::data_end(b)) return b;
  const i64 need = static_cast<i64>(bytes);
  return memory::expand_series_copy(b, twice ? memory::grown_size(static_cast<i32>(need), need)
                                             : static_cast<i32>(need));
}

// The head of a series clamped to its tail, and the units from there to the tail.
struct Span {
  i32 head;
  i32 length;
};

Span span_from_head(Cell* s) {
  // The head is clamped first; a negative head index counts as 0. Absolute length 10 with head 4
  // gives {4, 6}.
  series::clamp_head(s);
  const i32 head = series::head_index(s) < 0 ? 0 : series::head_index(s);
  return Span{head, series::abs_length_q(s) - head};
}

// Every action below reports the change to the series' owner before making it; when the
// owner's handler ran, it may have changed the series, so heads and counts are read again.
Cell* clear(Cell* s) {
  // With nothing after the head, clear returns without any report.
  Span at = span_from_head(s);
  if (at.length <= 0) return s;
  // The handler may have shortened the series, so the span is read again.
  if (owner::check(s, Event::clear, nullptr, at.head, at.length)) at = span_from_head(s);
  if (at.length > 0) {
    // Setting the length to the head drops the units after it; units before the head stay.
    set_length(s, at.head);
    if (type_of(s) == TYPE_HASH) hash::index_removed(s, at.head, at.length);
  }
  // The after-report goes out even when the handler left nothing to clear.
  owner::check(s, Event::cleared, nullptr, at.head, 0);
  return s;
}

Cell* remove(Cell* s, Cell* part, Cell* key) {
  // Without /part one unit goes; a /part giving 0 or less removes nothing.
  i32 count = part == nullptr ? 1 : series::part_count(s, part);
  if (count < 1) return s;
  // With /key the removal starts where find stops, and find's result is popped from the stack on
  // both paths.
  if (stack::present_q(key)) {
    Cell* found = actions::find(s, key, FindArgs{.case_ = true});
    if (type_of(found) == TYPE_NONE) {
      stack::pop(1);
      cell::set_type(s, TYPE_NONE);
      return s;
    }
    s->data1 = found->data1;
    stack::pop(1);
    // One more unit than the count, so the found key and the count units after it go: without
    // /part, the key and one value. INT32_MAX is kept as is so the sum cannot overflow.
    count = count == INT32_MAX ? count : count + 1;
  }
  // At the tail nothing is removed and nothing is reported.
  if (series::at_tail_q(s)) return s;
  const i32 head = series::head_index(s) < 0 ? 0 : series::head_index(s);
  owner::check(s, Event::remove, nullptr, head, count);
  cut(s, head, count);
  owner::check(s, Event::removed, nullptr, head, 0);
  return s;
}

Cell* reverse(Cell* s, Cell* part, Cell* skip) {
  if (series::at_tail_q(s)) return s;
  i32 head = series::head_index(s) < 0 ? 0 : series::head_index(s);
  const i32 length = series::abs_length_q(s) - head;
  i32 count = length;
  // /part is clamped to the units after the head; 0 or less leaves the series as is.
  if (stack::present_q(part)) {
    count = series::part_count(s, part);
    if (count < 1) return s;
    if (count > length) count = length;
  }
  i32 size = 1;
  // /skip must be an integer. A size equal to the count returns before the range checks, since one
  // record reversed is itself. The count must be a multiple of the size: count 6 with skip 4 is an
  // error.
  if (stack::present_q(skip)) {
    if (type_of(skip) != TYPE_INTEGER) series_errors::invalid_refine_arg("skip", skip);
    size = static_cast<i32>(skip->data2);
    if (size == count) return s;
    if (size < 1) series_errors::out_of_range(skip);
    if (count < size || count % size != 0) series_errors::invalid_refine_arg("skip", skip);
  }
  if (owner::check(s, Event::reverse, nullptr, head, count)) {
    const Span now = span_from_head(s);  // a series cut below the head has nothing left here
    head = now.head;
    // What the handler left is rounded down to whole records: 5 units with skip 2 reverse 4.
    if (now.length < count) count = now.length - now.length % size;
  }
  // Records are swapped from both ends inward; with an odd number of records the middle one stays.
  // With skip 2 over a b c d e f the result is e f c d a b. A count of 0 starts high below low, so
  // the loop does nothing.
  const u32 record = static_cast<u32>(size) * unit_bytes(s);
  addr_t low = unit_address(s, head);
  addr_t high = unit_address(s, head + count) - record;
  for (; low < high; low += record, high -= record) swap_units(low, high, record);
  if (type_of(s) == TYPE_HASH) hash::index_changed(s, head, count);
  owner::check(s, Event::reversed, nullptr, head, count);
  return s;
}

namespace {

i32 draw(bool secure, i32 n) {
  // A generator that gives no value raises internal feature-na.
  const std::optional<i32> r = zel::random::int_(secure, n);
  if (!r) fire(ErrorCategory::internal, internal_error::feature_na);
  return *r;
}

}  // namespace

Cell* random(Cell* s, const RandomArgs& args) {
  series::clamp_head(s);
  const i32 head = series::head_index(s) < 0 ? 0 : series::head_index(s);
  const i32 length = series::abs_length_q(s) - head;
  // /seed hashes the bytes from the head to the tail with murmur3 and leaves the series unchanged.
  if (args.seed) {
    const addr_t from = unit_address(s, head);
    zel::random::seed(hash::murmur3(arena::at(from), buf(s)->tail - from));
    *s = constants::unset_value;
    return s;
  }
  if (args.only) {
    if (length == 0) {
      *s = constants::none_value;
      return s;
    }
    const i32 i = draw(args.secure, length);
    const Cell* picked = series::pick(s, i, nullptr);
    // The element is copied before the pop and before *s is overwritten, since picked may point at
    // the pushed value or into the cell itself.
    const Cell element = *picked;
    if (!block::any_block_q(type_of(s)) && type_of(s) != TYPE_MAP) {
      stack::pop(1);  // pick pushed a new value for a unit series
    }
    *s = element;
    return s;
  }
  i32 count = length;
  if (owner::check(s, Event::random, nullptr, head, length)) {
    count = span_from_head(s).length;  // a series cut below the head has nothing left here
  }
  const u32 unit = unit_bytes(s);
  // Shuffles forward: the unit at `at` is swapped with one of the k units from `at` onward, offset
  // j - 1. With 3 units, position 0 draws among 3, position 1 among 2, and position 2 swaps with
  // itself.
  for (i32 k = count, at = head; k >= 1; --k, ++at) {
    const i32 j = draw(args.secure, k);
    swap_units(unit_address(s, at), unit_address(s, at + j - 1), unit);
  }
  owner::check(s, Event::randomized, nullptr, head, count);
  return s;
}

namespace {

// A move inside one buffer, read from the series as it is now: none when there is nothing to
// move.
struct WithinPlan {
  // The origin's head, its length counted from the first unit, the target's head and the clamped
  // count.
  i32 from;
  i32 length;
  i32 to;
  i32 count;
};

std::optional<WithinPlan> plan_within(Cell* origin, Cell* target, i32 count) {
  series::clamp_head(target);
  series::clamp_head(origin);
  const i32 from = series::head_index(origin);
  const i32 length = series::abs_length_q(origin);
  const i32 to = series::head_index(target);
  // The count is clamped to the units after the origin's head.
  if (count > length - from) count = length - from;
  if (count < 1 || to == from) return std::nullopt;
  // A forward target before the tail needs count units from itself to the tail: length 10, from 2,
  // count 3 and to 8 leave only 2, so nothing moves.
  if (to > from && to < from + count) return std::nullopt;  // inside the moved units
  if (to > from && to < length && length - to < count) return std::nullopt;
  return WithinPlan{from, length, to, count};
}

// A move inside one buffer: the units at [from, from + count) end at the target's index.
Cell* move_within(Cell* origin, Cell* target, i32 count) {
  std::optional<WithinPlan> plan = plan_within(origin, target, count);
  if (!plan) return origin;
  // A handler that ran may have changed either series, so the plan is made again from what is
  // there now.
  if (owner::check(target, Event::move, origin, plan->from, plan->count)) {
    plan = plan_within(origin, target, count);
    if (!plan) return origin;
  }
  const i32 from = plan->from;
  const i32 length = plan->length;
  i32 to = plan->to;
  count = plan->count;
  const u32 unit = unit_bytes(origin);
  const u32 bytes = static_cast<u32>(count) * unit;
  // The moved units are saved first, because the shift below writes over their place.
  std::vector<u8> saved(arena::at(unit_address(origin, from)),
                        arena::at(unit_address(origin, from)) + bytes);
  // Forward move: length 10, from 2, count 3, to 6 gives end 7 and landing 4. Units 5 and 6 shift
  // to 2 and 3, and the saved units fill 4 to 6, so the last one sits at the target's index.
  if (to > from) {
    // Forward: the units between move down; at the tail the moved units end the series.
    const i32 end = to == length ? length : to + 1;
    const i32 landing = end - count;
    std::memmove(arena::at(unit_address(origin, from)), arena::at(unit_address(origin, from + count)),
                 static_cast<size_t>(end - from - count) * unit);
    std::memcpy(arena::at(unit_address(origin, landing)), saved.data(), bytes);
    if (type_of(target) == TYPE_HASH) hash::index_changed(target, from, end - from);
    to = landing;
  } else {
    // Backward move: units [to, from) shift up by count and the saved units fill from `to`. From
    // 6, count 2 and to 1 move units 1 to 5 up to 3 to 7.
    std::memmove(arena::at(unit_address(origin, to + count)), arena::at(unit_address(origin, to)),
                 static_cast<size_t>(from - to) * unit);
    std::memcpy(arena::at(unit_address(origin, to)), saved.data(), bytes);
    if (type_of(target) == TYPE_HASH) hash::index_changed(target, to, from + count - to);
  }
  owner::check(target, Event::moved, nullptr, to, count);
  return target;
}

Cell* move_between(Cell* origin, Cell* target, i32 count) {
  const u32 to_type = type_of(target);
  const u32 from_type = type_of(origin);
  const bool cells_from = block::any_block_q(from_type);
  // Cells move only between cell series, and bytes or codepoints only between non-cell series.
  if (cells_from != block::any_block_q(to_type)) move_bad(origin, target);
  series::clamp_head(target);
  u32 from_unit = unit_bytes(origin);
  u32 to_unit = unit_bytes(target);
  // Unit sizes may differ only between string kinds; binary! and vector! need equal units.
  if (from_unit != to_unit && (from_type == TYPE_BINARY || from_type == TYPE_VECTOR ||
                               to_type == TYPE_BINARY || to_type == TYPE_VECTOR)) {
    move_bad(origin, target);
  }
  // The handler may have changed both series, so the count is clamped again to the origin's units
  // after its head, and 0 moves nothing.
  if (owner::check(target, Event::move, origin, series::head_index(origin), count)) {
    series::clamp_head(origin);
    series::clamp_head(target);
    const i32 left = series::abs_length_q(origin) - series::head_index(origin);
    if (count > left) count = left;
    if (count < 1) return target;
    from_unit = unit_bytes(origin);  // a string may have widened
    to_unit = unit_bytes(target);
  }
  if (from_unit != to_unit) {
    // The byte count uses the origin's unit: 3 two-byte codepoints are 6 bytes.
    string::move_chars(origin, target, static_cast<i32>(static_cast<u32>(count) * from_unit));
    return target;
  }
  const u32 bytes = static_cast<u32>(count) * to_unit;
  const u32 used = buf(target)->tail - buf(target)->offset;
  // Makes room for the used bytes plus the moved ones, growing by doubling. The buffer may move,
  // so the head address is taken only after this.
  reserve(target, static_cast<u64>(used) + bytes, true);
  const i32 at = series::head_index(target);
  const addr_t point = unit_address(target, at);
  // Opens a gap of `bytes` at the target's head, then copies the origin's units into it.
  std::memmove(arena::at(point + bytes), arena::at(point), buf(target)->tail - point);
  std::memcpy(arena::at(point), arena::at(unit_address(origin, series::head_index(origin))),
              bytes);
  buf(target)->tail += bytes;
  if (type_of(target) == TYPE_HASH) hash::index_inserted(target, at, count);
  // The origin loses its units only after the target holds them.
  cut(origin, series::head_index(origin), count);
  owner::check(target, Event::moved, nullptr, at, count);
  return target;
}

}  // namespace

Cell* move(Cell* origin, Cell* target, Cell* part) {
  // The error names the current call, the target's datatype and the word target.
  if (!movable_target_q(type_of(target))) {
    const Cell call = stack::get_call();
    const Cell type = datatype::value(type_of(target));
    const Cell argument = names::word("target");
    fire(ErrorCategory::script, script_error::expect_arg, &call, &type, &argument);
  }
  series::clamp_head(origin);
  // A clamped origin at its tail has nothing to move, and the target is answered unchanged.
  if (series::at_tail_q(origin)) return target;
  i32 count = 1;
  if (stack::present_q(part)) {
    count = series::part_count(origin, part);
    if (count < 1) return target;
  }
  const i32 length = series::abs_length_q(origin) - series::head_index(origin);
  if (count > length) count = length;
  // Two cells on the same buffer move inside it, whatever their heads.
  if (origin->data2 == target->data2) return move_within(origin, target, count);
  return move_between(origin, target, count);
}

namespace {

// The units a take removes, read from the series as it is now.
struct TakePlan {
  i32 head;
  i32 length;  // units from the head to the tail
  // The index of the first unit removed.
  i32 start;
  i32 count;
};

TakePlan plan_take(Cell* s, Cell* part, bool last) {
  const Span at = span_from_head(s);
  TakePlan p{at.head, at.length, at.head, 0};
  // n is i64 so that negating an integer /part of INT32_MIN below cannot overflow.
  i64 n = 1;
  if (stack::present_q(part)) {
    if (type_of(part) == TYPE_INTEGER) {
      n = static_cast<i32>(part->data2);
    } else {
      const i32 distance = series::part_count(s, part);
      // A position /part gives the distance from the head: 3 of 10 units takes the first 3, or
      // with /last the last 7. A position before the head takes nothing.
      n = distance < 0 ? 0 : (last ? at.length - distance : distance);
    }
  }
  // A negative count takes up to head units before the head: head 5 with -8 takes 5 from index 0.
  // /last takes nothing here.
  if (n < 0) {
    // Units before the head; /last has nothing before the head to take from its end.
    p.count = last ? 0 : static_cast<i32>(-n > at.head ? at.head : -n);
    p.start = at.head - p.count;
  } else {
    // A positive count is clamped to the units after the head; /last takes them from the tail.
    // Head 2, length 6 and 2 with /last start at 6.
    p.count = static_cast<i32>(n > at.length ? at.length : n);
    if (last) p.start = at.head + at.length - p.count;
  }
  return p;
}

}  // namespace

Taken take(Cell* s, Cell* part, bool last, Cell* result) {
  TakePlan p = plan_take(s, part, last);
  // A head at the tail answers none! before any report.
  if (p.length == 0) return Taken{true, false, 0};
  const bool whole = !stack::present_q(part);
  if (owner::check(s, Event::take, nullptr, p.head, p.count)) {
    p = plan_take(s, part, last);
    if (p.length == 0) return Taken{true, false, 0};
  }
  const u32 header = type_of(s);
  // A vector! keeps its third word in the new cell; other types get 0.
  const u32 extra = header == TYPE_VECTOR ? s->data3 : 0;
  // The units are copied into a new series at head 0 before they are cut from this one.
  const addr_t node = series::copy_part(s->data2, p.start, p.count);
  *result = Cell{header, 0, node, extra};
  cut(s, p.start, p.count);
  owner::check(s, Event::taken, nullptr, p.head, 0);
  return Taken{false, whole, p.count};
}

}  // namespace zel::series_edit

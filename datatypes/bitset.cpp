// bitset! storage and specs: membership, growth, and applying a spec (chars, integers, floats,
// strings and blocks with ranges) to measure, set, test or clear numbers.
#include "datatypes/bitset.h"

#include <algorithm>
#include <cmath>

#include "datatypes/block.h"
#include "datatypes/float.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::bitset {

namespace {

// Resolves the series node in payload 2 to the bitset's byte buffer.
SeriesBuffer* buf(const Cell* b) { return memory::series_of(b->data2); }

[[noreturn]] void out_of_range(const Cell* value) {
  const Cell v = *value;
  fire(ErrorCategory::script, script_error::out_of_range, &v);
}

// The caller picks the error: make gives bad_make_arg, to gives bad_to_arg, and anything else
// gives invalid_arg. Each branch relies on fire not returning.
[[noreturn]] void unsupported(const Cell* value, Caller caller) {
  const Cell v = *value;
  const Cell type_value = datatype::value(TYPE_BITSET);
  if (caller == Caller::make)
    fire(ErrorCategory::script, script_error::bad_make_arg, &type_value, &v);
  if (caller == Caller::to) fire(ErrorCategory::script, script_error::bad_to_arg, &type_value, &v);
  fire(ErrorCategory::script, script_error::invalid_arg, &v);
}

// Moves the tail just past byte n >> 3, filling the new bytes with the set's fill byte.
void grow_to_hold(Cell* bitset, i64 n) {
  // The number of bytes needed to hold bit n; for n = 17 that is 3.
  const i32 bytes = static_cast<i32>((n >> 3) + 1);
  if (bytes <= byte_count(bitset)) return;
  const u8 fill = complemented_q(bitset) ? 0xFF : 0x00;
  addr_t b = memory::buffer_of(bitset->data2);
  // The buffer is expanded only when the new tail would pass its data end, with 16 bytes of slack
  // added to the request.
  if (memory::buffer(b)->offset + static_cast<u32>(bytes) > memory::data_end(b)) {
    b = memory::expand_series_filled(b, memory::grown_size(memory::buffer(b)->size, bytes + 16),
                                     fill);
  }
  SeriesBuffer* s = memory::buffer(b);
  // Only the bytes between the old tail and the new tail are filled, so bytes already stored keep
  // their bits.
  memory::fill(s->tail, s->offset + static_cast<u32>(bytes), fill);
  s->tail = s->offset + static_cast<u32>(bytes);
}

u8* byte_of(const Cell* bitset, i64 n) {
  return arena::at(get_data(bitset) + static_cast<u32>(n >> 3));
}
// Bit n sits in byte n >> 3 under mask 80h >> (n & 7); n = 10 gives byte 1, mask 20h.
u8 mask_of(i64 n) { return static_cast<u8>(0x80u >> (n & 7)); }

// One pass of an operation over a spec. `highest` collects the largest number seen, for measure;
// `all` stays true only while every number tested is a member.
struct Walk {
  Cell* bitset;
  Operation op;
  i64 highest = -1;
  bool all = true;

  void one(const Cell* source, i64 n) {
    // Negative numbers are errors for every operation except test, where member_q answers them
    // from the complement flag.
    if (n < 0 && op != Operation::test) out_of_range(source);
    switch (op) {
      case Operation::measure:
        highest = std::max(highest, n);
        break;
      case Operation::test:
        all = all && member_q(bitset, n);
        break;
      case Operation::set:
        // In a complemented set, a number beyond the stored bytes is already a member, so nothing
        // grows.
        if (n >= 8 * static_cast<i64>(byte_count(bitset)) && complemented_q(bitset)) break;
        grow_to_hold(bitset, n);
        *byte_of(bitset, n) |= mask_of(n);
        break;
      case Operation::clear:
        // In a plain set, a number beyond the stored bytes is already absent, so nothing grows.
        if (n >= 8 * static_cast<i64>(byte_count(bitset)) && !complemented_q(bitset)) break;
        grow_to_hold(bitset, n);
        *byte_of(bitset, n) &= static_cast<u8>(~mask_of(n));
        break;
    }
  }
  void range(const Cell* source, i64 low, i64 high) {
    // For measure only the two ends matter, since the lower one can never be the larger.
    if (op == Operation::measure) {
      one(source, low);
      one(source, high);
      return;
    }
    // For set on a plain set or clear on a complemented one, the set grows once to hold `high`
    // before the loop. Setting 0 to 100 in an empty set grows it to 13 bytes in one step instead
    // of byte by byte.
    if (op != Operation::test && high >= 0) {
      const bool beyond = high >= 8 * static_cast<i64>(byte_count(bitset));
      if (beyond && complemented_q(bitset) == (op == Operation::clear)) grow_to_hold(bitset, high);
    }
    for (i64 n = low; n <= high; ++n) one(source, n);
  }
};

// Compares resolved symbols, so any word whose symbol resolves like "-" counts as the range
// marker.
bool minus_word_q(const Cell* c) {
  return type_of(c) == TYPE_WORD && symbol_table::resolve(static_cast<i32>(c->data2)) ==
                                        symbol_table::resolve(symbol_table::make("-", 1));
}

void walk_value(Cell* spec, Walk& walk, Caller caller);

// A char or integer followed by the word `-` and a value of the same type is an inclusive range.
// For example, #"a" - #"c" walks 97 to 99. A missing upper value or an upper value below the lower
// one fires past_end; an upper value of another type fires invalid_arg. Any other value, nested
// blocks included, goes to walk_value.
void walk_block(Cell* spec, Walk& walk, Caller caller) {
  // The spec is pushed so the block stays reachable while the set grows.
  Cell* source = stack::push(spec);
  // The head is turned into a cell index so each value can be fetched again by absolute position
  // after the walk has allocated.
  const i32 head = static_cast<i32>(block::head_cell(source) - block::abs_cell_at(source, 0));
  const i32 n = block::length_from_head(source);
  for (i32 i = 0; i < n; ++i) {
    Cell* value = stack::push(block::abs_cell_at(source, head + i));
    const u32 t = type_of(value);
    const bool ranged = (t == TYPE_CHAR || t == TYPE_INTEGER) && i + 1 < n &&
                        minus_word_q(block::abs_cell_at(source, head + i + 1));
    if (!ranged) {
      walk_value(value, walk, caller);
      stack::pop(1);
      continue;
    }
    if (i + 2 >= n) fire(ErrorCategory::script, script_error::past_end);
    const Cell upper = *block::abs_cell_at(source, head + i + 2);
    if (type_of(&upper) != t) fire(ErrorCategory::script, script_error::invalid_arg, &upper);
    // Both ends are read as signed 32-bit values from payload 2.
    const i64 low = static_cast<i32>(value->data2);
    const i64 high = static_cast<i32>(upper.data2);
    if (high < low) fire(ErrorCategory::script, script_error::past_end);
    walk.range(value, low, high);
    stack::pop(1);
    // Skips the `-` word and the upper value, which the range has already used.
    i += 2;
  }
  stack::pop(1);
}

void walk_value(Cell* spec, Walk& walk, Caller caller) {
  switch (type_of(spec)) {
    case TYPE_CHAR:
      walk.one(spec, spec->data2);
      break;
    case TYPE_INTEGER:
      walk.one(spec, static_cast<i32>(spec->data2));
      break;
    case TYPE_FLOAT: {
      const double d = float_::get(spec);
      // The negated test also rejects NaN. The range check keeps the value inside i64 before
      // truncating toward zero: 3.7 gives 3, and -0.5 gives 0, which is allowed.
      if (!(std::fabs(d) < 9.2e18)) out_of_range(spec);
      walk.one(spec, static_cast<i64>(std::trunc(d)));
      break;
    }
    case TYPE_STRING: {
      // Growing the bitset may move the string: each codepoint is read afresh.
      const i32 head = static_cast<i32>(spec->data1) < 0 ? 0 : static_cast<i32>(spec->data1);
      const i32 n = string::length_from_head(spec);
      for (i32 i = 0; i < n; ++i) walk.one(spec, string::char_at(spec, head + i));
      break;
    }
    case TYPE_BLOCK:
      walk_block(spec, walk, caller);
      break;
    case TYPE_BINARY:
      // Falls into the default branch only if fire returns.
      fire(ErrorCategory::internal, internal_error::not_done);
    default:
      unsupported(spec, caller);
  }
}

}  // namespace

addr_t get_data(const Cell* bitset) { return buf(bitset)->offset; }
bool complemented_q(const Cell* bitset) {
  return (buf(bitset)->flags & series_flag::complement) != 0;
}
i32 byte_count(const Cell* bitset) {
  return static_cast<i32>(buf(bitset)->tail - buf(bitset)->offset);
}

// Numbers outside the stored bytes, negative ones included, are members exactly when the set is
// complemented.
bool member_q(const Cell* bitset, i64 n) {
  if (n < 0 || n >= 8 * static_cast<i64>(byte_count(bitset))) return complemented_q(bitset);
  return (*byte_of(bitset, n) & mask_of(n)) != 0;
}

// The spec is copied into a rooted local so it stays reachable while the walk grows the bitset.
// The return value depends on the operation: test gives 1 or 0, clear or a nested call gives 0,
// and set gives the byte count. Measure gives the bytes needed for the highest number, at least 1:
// a highest of 17 gives (17 + 8) >> 3 = 3, and an empty spec (highest -1) gives 1.
i32 process(Cell* spec, Cell* bitset, Operation op, bool nested, Caller caller) {
  Walk walk{bitset, op};
  Cell spec_copy = *spec;
  const CellRoot keep(spec_copy);
  walk_value(&spec_copy, walk, caller);
  if (op == Operation::test) return walk.all ? 1 : 0;
  if (nested || op == Operation::clear) return 0;
  if (op == Operation::measure) return static_cast<i32>(std::max<i64>(1, (walk.highest + 8) >> 3));
  return byte_count(bitset);
}

}  // namespace zel::bitset

// bitset! actions: make and to, the bitwise engine, membership actions, mold and comparison,
// and the registration of the type.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "datatypes/binary.h"
#include "datatypes/bitset.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/float.h"
#include "datatypes/logic.h"
#include "datatypes/ownership.h"
#include "datatypes/registry.h"
#include "datatypes/series_errors.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::bitset {

namespace {

SeriesBuffer* buf(const Cell* b) { return memory::series_of(b->data2); }

// A new bitset of `bytes` bytes, all `fill`, left on the stack.
Cell* push_new(i32 bytes, u8 fill, bool complemented) {
  // The slot is marked unset before the allocation, so it holds a defined cell while the
  // allocation runs. At least one byte is allocated, but the tail is set from `bytes`, so a
  // request of 0 gives an empty set.
  Cell* c = stack::alloc_slot();
  c->header = TYPE_UNSET;
  const addr_t node = memory::alloc_bytes_filled(bytes < 1 ? 1 : bytes, fill);
  *c = Cell{TYPE_BITSET, 0, node, 0};
  SeriesBuffer* s = buf(c);
  s->tail = s->offset + static_cast<u32>(bytes);
  if (complemented) s->flags |= series_flag::complement;
  return c;
}

// The pushed copy of the source cell gets a fresh copy of the series, so changes to the result
// leave the source untouched.
Cell* push_copy(const Cell* source) {
  Cell* c = stack::push(source);
  const addr_t node = memory::copy_series(memory::buffer_of(c->data2));
  c->data2 = node;
  c->header = TYPE_BITSET;
  return c;
}

void invert_bytes(Cell* bitset) {
  SeriesBuffer* s = buf(bitset);
  // The bytes are inverted up to the buffer's data end, not just up to the tail, so unused
  // capacity is flipped too.
  for (addr_t p = s->offset; p < memory::data_end(memory::buffer_of(bitset->data2)); ++p) {
    *arena::at(p) = static_cast<u8>(~*arena::at(p));
  }
}

bool not_word_q(const Cell* c) {
  return type_of(c) == TYPE_WORD && symbol_table::resolve(static_cast<i32>(c->data2)) ==
                                        symbol_table::resolve(symbol_table::make("not", 3));
}

// An integer must be non-negative. A float is read from its raw bits (payload 3 high, payload 2
// low), must lie in the non-negative i32 range (NaN fails the test), and is truncated: 10.9 gives
// 10.
i32 size_of_number(Cell* spec) {
  if (type_of(spec) == TYPE_INTEGER) {
    const i32 n = static_cast<i32>(spec->data2);
    if (n < 0) {
      const Cell v = *spec;
      fire(ErrorCategory::script, script_error::out_of_range, &v);
    }
    return n;
  }
  u64 bits = (static_cast<u64>(spec->data3) << 32) | spec->data2;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  if (!(d > -2147483649.0 && d < 2147483648.0) || d < 0) {
    const Cell v = *spec;
    fire(ErrorCategory::script, script_error::out_of_range, &v);
  }
  return static_cast<i32>(d);
}

// For a complemented set, each stored byte is inverted, so the bits in the binary become the
// non-members. For example, [not #{F0}] stores 0Fh with the complement flag: every number except 0
// to 3 is a member. The source pointer is taken only after push_new, so that allocation cannot
// move it.
Cell* from_binary(Cell* bytes_value, bool complemented) {
  Cell source = *bytes_value;
  const i32 n = binary::length_from_head(&source);
  Cell* made = push_new(n, complemented ? 0xFF : 0x00, complemented);
  const u8* from = arena::at(binary::head_address(&source));
  u8* to = arena::at(buf(made)->offset);
  for (i32 i = 0; i < n; ++i) to[i] = complemented ? static_cast<u8>(~from[i]) : from[i];
  return made;
}

}  // namespace

// A leading `not` word in a block marks the set complemented and is skipped by advancing the
// block's head. A binary at the head then replaces the whole spec. An integer or float gives an
// empty plain set of (bits + 7) >> 3 bytes (20 gives 3), and `to` refuses both. A bitset is copied
// as it is. Any other spec takes two passes: measure for the size, then set, or clear on an
// all-FFh complemented set. For example, [not "a"] measures 97, allocates 13 bytes, then clears
// bit 97, which is byte 12, mask 40h.
Cell* make_from_spec(Cell* spec_in, bool to) {
  Cell* spec = stack::push(spec_in);
  bool complemented = false;
  if (type_of(spec) == TYPE_BLOCK && block::length_from_head(spec) > 0 &&
      not_word_q(block::head_cell(spec))) {
    complemented = true;
    spec->data1 += 1;
  }
  if (type_of(spec) == TYPE_BLOCK && block::length_from_head(spec) > 0 &&
      type_of(block::head_cell(spec)) == TYPE_BINARY) {
    *spec = *block::head_cell(spec);
  }
  Cell* made;
  const u32 t = type_of(spec);
  if (t == TYPE_INTEGER || t == TYPE_FLOAT) {
    if (to) {
      const Cell type_value = datatype::value(TYPE_BITSET);
      const Cell v = *spec;
      fire(ErrorCategory::script, script_error::bad_to_arg, &type_value, &v);
    }
    const i32 bits = size_of_number(spec);
    made = push_new(static_cast<i32>((static_cast<i64>(bits) + 7) >> 3), 0, false);
  } else if (t == TYPE_BITSET) {
    made = push_copy(spec);
  } else if (t == TYPE_BINARY) {
    made = from_binary(spec, complemented);
  } else {
    const Caller caller = to ? Caller::to : Caller::make;
    const i32 bytes = process(spec, nullptr, Operation::measure, false, caller);
    made = push_new(bytes, complemented ? 0xFF : 0x00, complemented);
    process(spec, made, complemented ? Operation::clear : Operation::set, false, caller);
  }
  *spec = *made;
  // Pops both the made set and the pushed spec; the result was already copied into the spec's
  // slot.
  stack::pop(2);
  return spec;  // the cell just above the new top: the caller copies it at once
}

Cell* make(Cell* cell, Cell* spec, i32) {
  // The result lies just above the stack top, so it is copied into a local before it is stored in
  // `cell`.
  const Cell made = *make_from_spec(spec, false);
  *cell = made;
  return cell;
}

Cell* to(Cell* cell, Cell* spec, i32) {
  const Cell made = *make_from_spec(spec, true);
  *cell = made;
  return cell;
}

namespace {

// The member bits of byte i: the stored byte, or beyond the stored bytes 00h, or FFh for a
// complemented bitset (whose members go on without end).
u8 member_byte(const u8* bytes, i32 count, bool complemented, i32 i) {
  if (i < count) return bytes[i];
  return complemented ? 0xFF : 0x00;
}

// The operation numbers are those of do_bitwise: 5 and 9 give or, 6 and 10 give and, 11 gives
// and-not. The default gives xor, which covers 7 and 12.
u8 combine(int op, u8 a, u8 b) {
  switch (op) {
    case 5:
    case 9:
      return static_cast<u8>(a | b);
    case 6:
    case 10:
      return static_cast<u8>(a & b);
    case 11:
      return static_cast<u8>(a & ~b);
    default:
      return static_cast<u8>(a ^ b);
  }
}

}  // namespace

// The operation is applied to the members, those beyond the stored bytes included: each byte of
// the result combines the two member bytes, and the result is complemented when the operation on
// "every number beyond" of both operands gives every number. `and~` of two plain bitsets ends at
// their common length, the other operations at the longer one.
Cell* do_bitwise(int op) {
  // For unique, the first argument is returned unchanged, and the second is never checked.
  Cell* a = stack::argument(0);
  if (op == kUnique) return a;
  Cell* b = stack::argument(1);
  if (type_of(b) != TYPE_BITSET) {
    const Cell type_value = datatype::value(type_of(b));
    fire(ErrorCategory::script, script_error::invalid_type, &type_value);
  }
  const i32 la = byte_count(a);
  const i32 lb = byte_count(b);
  const bool ca = complemented_q(a);
  const bool cb = complemented_q(b);
  const bool plain = !ca && !cb;
  // Example: plain sets of 2 and 5 bytes give 2 bytes for and, and 5 for or.
  const i32 n = op == 6 && plain ? std::min(la, lb) : std::max(la, lb);
  // The complement flag of the result is the operation applied to the operands' fill bytes.
  // Exclude of a plain set and a complemented one gives 00h & ~FFh = 0, a plain result; union of
  // the same two gives FFh, a complemented one.
  const bool complemented = combine(op, ca ? 0xFF : 0, cb ? 0xFF : 0) != 0;
  Cell* made = push_new(n, complemented ? 0xFF : 0x00, complemented);
  // The pointers are taken after push_new, so its allocation cannot move them.
  const u8* pa = arena::at(get_data(a));
  const u8* pb = arena::at(get_data(b));
  u8* out = arena::at(get_data(made));
  for (i32 i = 0; i < n; ++i) {
    out[i] = combine(op, member_byte(pa, la, ca, i), member_byte(pb, lb, cb, i));
  }
  *stack::arguments() = *made;
  stack::pop(1);
  return stack::arguments();
}

namespace {

Cell* and_tilde() { return do_bitwise(6); }
Cell* or_tilde() { return do_bitwise(5); }
Cell* xor_tilde() { return do_bitwise(7); }

// A value counts as clearing when it is none, false, integer zero, or a float of either sign of
// zero. Shifting the float bits left by one drops the sign bit, so -0.0 also clears.
bool clears_q(const Cell* value) {
  switch (type_of(value)) {
    case TYPE_NONE:
      return true;
    case TYPE_LOGIC:
      return value->data1 == 0;
    case TYPE_INTEGER:
      return value->data2 == 0;
    case TYPE_FLOAT:
      return ((static_cast<u64>(value->data3) << 32 | value->data2) << 1) == 0;
    default:
      return false;
  }
}

i32 write_text(Cell* out, const char* text, i32 budget) {
  string::concatenate_literal(out, text);
  return budget - static_cast<i32>(std::strlen(text));
}

// The path element must be an integer or char. With no value the element is read through pick;
// otherwise it is written through poke.
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs&) {
  const u32 t = type_of(element);
  if (t != TYPE_INTEGER && t != TYPE_CHAR) {
    const Cell type_value = datatype::value(t);
    fire(ErrorCategory::script, script_error::invalid_type, &type_value);
  }
  if (value == nullptr) return pick(parent, 0, element);
  return poke(parent, 0, value, element);
}

}  // namespace

// The output has the form "make bitset! #{..}", or "make bitset! [not #{..}]" for a complemented
// set. The stored bytes of a complemented set are inverted on output, so make, which inverts them
// again, rebuilds the same set. With /part the bytes stop once the budget goes below 0, and the
// closing text is skipped when the budget is below 1.
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  const bool limited = stack::present_q(args.part);
  const bool complemented = complemented_q(value);
  budget = write_text(out, "make bitset! ", budget);
  if (complemented) budget = write_text(out, "[not ", budget);
  budget = write_text(out, "#{", budget);
  const i32 n = byte_count(value);
  for (i32 i = 0; i < n; ++i) {
    u8 byte = *arena::at(get_data(value) + static_cast<u32>(i));
    if (complemented) byte = static_cast<u8>(~byte);
    budget = write_text(out, string::byte_to_hex(byte), budget);
    if (limited && budget < 0) break;
  }
  if (limited && budget < 1) return budget;
  budget = write_text(out, "}", budget);
  if (complemented) budget = write_text(out, "]", budget);
  return budget;
}

i32 form(Cell* value, Cell* out, Cell* part, i32 budget) {
  return mold(value, out, MoldArgs{.part = part}, budget, 0);
}

// Op 9 asks whether both cells name the same series node. Otherwise sets are ordered first by byte
// count, then by complement flag (complemented last), then by bytes from the last byte down. Two
// empty sets compare equal before the flags are looked at.
i32 compare(Cell* value1, Cell* value2, i32 op) {
  if (type_of(value2) != TYPE_BITSET) return -2;
  if (op == 9) return value1->data2 == value2->data2 ? 0 : 1;
  const i32 la = byte_count(value1);
  const i32 lb = byte_count(value2);
  if (la != lb) return la < lb ? -1 : 1;
  if (la == 0) return 0;
  if (complemented_q(value1) != complemented_q(value2)) return complemented_q(value1) ? 1 : -1;
  const u8* pa = arena::at(get_data(value1));
  const u8* pb = arena::at(get_data(value2));
  for (i32 i = la - 1; i >= 0; --i) {
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  }
  return 0;
}

// Both the flag and every stored bit are flipped, so each number's membership flips, the numbers
// beyond the stored bytes included. The result replaces `value`.
Cell* complement(Cell* value) {
  Cell* made = push_copy(value);
  buf(made)->flags ^= series_flag::complement;
  invert_bytes(made);
  *value = *made;
  stack::pop(1);
  return value;
}

// insert shares this entry, so both add the spec's numbers with set, whatever the position
// arguments.
Cell* append(Cell* series, Cell* value, const InsertArgs&) {
  process(value, series, Operation::set, false, Caller::other);
  return series;
}

Cell* clear(Cell* value) {
  SeriesBuffer* s = buf(value);
  // The byte count stays the same; only the stored bytes are overwritten with the fill byte.
  memory::fill(s->offset, s->tail, complemented_q(value) ? 0xFF : 0x00);
  return value;
}

// part, deep and types are ignored; the whole series is always copied.
Cell* copy(Cell* value, Cell* result, Cell*, bool, Cell*) {
  const Cell made = *push_copy(value);
  stack::pop(1);
  *result = made;
  return result;
}

Cell* find(Cell* series, Cell* value, const FindArgs&) {
  // The result is true only when every number in the spec is a member, and none otherwise.
  const bool all = process(value, series, Operation::test, false, Caller::other) == 1;
  return all ? &constants::true_value : &constants::none_value;
}

// The bit count of the largest bitsets (2^31) does not fit integer!.
i32 length_q(Cell* value) {
  // Example: 3 stored bytes give a length of 24.
  const i64 bits = 8 * static_cast<i64>(byte_count(value));
  if (bits > INT32_MAX) {
    Cell count{};
    float_::make_at(&count, static_cast<double>(bits));
    series_errors::out_of_range(&count);
  }
  return static_cast<i32>(bits);
}

Cell* pick(Cell* series, i32, Cell* index_cell) {
  // Same test as find, but the result is true or false.
  const bool all = process(index_cell, series, Operation::test, false, Caller::other) == 1;
  return all ? &constants::true_value : &constants::false_value;
}

Cell* poke(Cell* series, i32, Cell* value, Cell* index_cell) {
  // The bit is cleared when the value counts as clearing and set otherwise; the value itself is
  // returned.
  const Operation op = clears_q(value) ? Operation::clear : Operation::set;
  process(index_cell, series, op, false, Caller::other);
  return value;
}

// Removing numbers takes them out of the members, complemented set or not.
Cell* remove(Cell* series, Cell*, Cell* key) {
  if (!stack::present_q(key)) fire(ErrorCategory::script, script_error::missing_arg);
  process(key, series, Operation::clear, false, Caller::other);
  return series;
}

void init() {
  // negate and complement share one entry, and so do append and insert; reflect and modify come
  // from the ownership helpers.
  datatype::register_(TYPE_BITSET, 0, "bitset!",
                      datatype::entries({{Slot::make, &make},
                                         {Slot::to, &to},
                                         {Slot::form, &form},
                                         {Slot::mold, &mold},
                                         {Slot::eval_path, &eval_path},
                                         {Slot::compare, &compare},
                                         {Slot::negate, &complement},
                                         {Slot::and_tilde, &and_tilde},
                                         {Slot::complement, &complement},
                                         {Slot::or_tilde, &or_tilde},
                                         {Slot::xor_tilde, &xor_tilde},
                                         {Slot::append, &append},
                                         {Slot::insert, &append},
                                         {Slot::clear, &clear},
                                         {Slot::copy, &copy},
                                         {Slot::find, &find},
                                         {Slot::length_q, &length_q},
                                         {Slot::pick, &pick},
                                         {Slot::poke, &poke},
                                         {Slot::remove, &remove},
                                         {Slot::reflect, &ownership::reflect_owned},
                                         {Slot::modify, &ownership::modify_owned}},
                                        datatype::absent));
}

}  // namespace zel::bitset

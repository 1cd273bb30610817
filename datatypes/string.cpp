// String storage routines: reading, making, loading, writing units and concatenation.
#include "datatypes/string.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "datatypes/block.h"
#include "runtime/case_folding.h"
#include "runtime/code_units.h"
#include "runtime/float_text.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/runtime_errors.h"
#include "runtime/series.h"
#include "runtime/stack.h"
#include "runtime/string_loading.h"
#include "runtime/string_widening.h"
#include "runtime/typed_print.h"
#include "runtime/unicode_errors.h"

namespace zel::string {

namespace {

SeriesBuffer* buf(addr_t b) { return memory::buffer(b); }
// Only units 1, 2 and 4 pass; any other width is reported through bad_unit.
u32 unit_checked(const SeriesBuffer* s) {
  const u32 unit = memory::unit_of(s);
  if (unit != 1 && unit != 2 && unit != 4) unicode::bad_unit(unit);
  return unit;
}

// Bytes the buffer can hold from its first used unit to the end of its data area.
u32 capacity(addr_t b) { return memory::data_end(b) - buf(b)->offset; }

// The unit a stored codepoint needs when the buffer keeps `limit1` in unit 1.
u32 needed_unit(u32 unit, u32 cp, u32 limit1) {
  // A codepoint above 0xFFFF needs unit 4, whatever the buffer holds.
  if (cp > 0xFFFF) return 4;
  // Unit 1 keeps codepoints up to limit1. For example, 0xE9 needs unit 2 when limit1 is 0x7F
  // (appending), but stays in unit 1 when limit1 is 0xFF (overwriting, inserting, poking).
  if (unit == 1 && cp > limit1) return 2;
  return unit;
}

// Widening may give the buffer a new address, so callers carry on with the one answered.
addr_t widen_for(addr_t b, u32 cp, u32 limit1) {
  const u32 unit = unit_checked(buf(b));
  const u32 need = needed_unit(unit, cp, limit1);
  return need > unit ? unicode::widen_to(b, need) : b;
}

// Grows the buffer so that `bytes` fit from its first used unit, contents kept.
addr_t ensure_capacity(addr_t b, u32 bytes) {
  if (bytes <= capacity(b)) return b;
  const u32 used = buf(b)->tail - buf(b)->offset;
  // Asks for twice the larger of the requested and used bytes. For example, a request of 10 with 6
  // used asks for 20.
  const u64 wanted = 2 * static_cast<u64>(bytes > used ? bytes : used);
  // Capped at 0x7FFFFFF0, so the size fits the i32 parameter.
  return memory::expand_series_copy(b, static_cast<i32>(wanted > 0x7FFFFFF0 ? 0x7FFFFFF0 : wanted));
}

}  // namespace

addr_t head_address(Cell* value) {
  const SeriesBuffer* s = memory::series_of(value->data2);
  const u32 shift = unit_shift(unit_checked(s));
  const i32 head = static_cast<i32>(value->data1);
  const u32 length = (s->tail - s->offset) >> shift;
  // A head beyond the length is clamped and written back into the cell.
  if (head > static_cast<i32>(length)) value->data1 = length;
  // A negative head is read as 0 but is not written back.
  const i32 clamped = static_cast<i32>(value->data1) < 0 ? 0 : static_cast<i32>(value->data1);
  return s->offset + (static_cast<u32>(clamped) << shift);
}

addr_t tail_address(const Cell* value) { return memory::series_of(value->data2)->tail; }

bool at_tail_q(Cell* value) { return head_address(value) >= tail_address(value); }

// Counts the units from the clamped head to the tail.
i32 length_from_head(Cell* value) {
  const u32 shift = unit_shift(unit_checked(memory::series_of(value->data2)));
  return static_cast<i32>((tail_address(value) - head_address(value)) >> shift);
}

// Counts from the buffer's first unit, ignoring the head.
i32 abs_length_q(const Cell* value) {
  const SeriesBuffer* s = memory::series_of(value->data2);
  return static_cast<i32>((s->tail - s->offset) >> unit_shift(unit_checked(s)));
}

u32 get_char(addr_t address, u32 unit) {
  if (unit != 1 && unit != 2 && unit != 4) unicode::bad_unit(unit);
  return unicode::read_unit(arena::at(address), unit);
}

// `index` counts units from the buffer's first unit, not from the head.
u32 char_at(const Cell* value, i32 index) {
  const SeriesBuffer* s = memory::series_of(value->data2);
  const u32 unit = unit_checked(s);
  return get_char(s->offset + (static_cast<u32>(index) << unit_shift(unit)), unit);
}

// Answers the index relative to the head, or -1 when the codepoint is absent.
i32 find_char(Cell* value, u32 cp) {
  const u32 unit = unit_checked(memory::series_of(value->data2));
  const addr_t head = head_address(value);
  const addr_t tail = tail_address(value);
  for (addr_t p = head; p < tail; p += unit) {
    if (get_char(p, unit) == cp) return static_cast<i32>((p - head) >> unit_shift(unit));
  }
  return -1;
}

// Tests every step-th unit from the head, with a step below 1 taken as 1. Both sides are folded
// unless case_ is set.
bool find_char_skip(Cell* value, u32 cp, i32 step, bool case_) {
  const u32 unit = unit_checked(memory::series_of(value->data2));
  const auto fold = [case_](u32 c) {
    return case_ ? c : static_cast<u32>(case_::change(static_cast<i32>(c), true));
  };
  const u32 wanted = fold(cp);
  const addr_t tail = tail_address(value);
  const u32 stride = static_cast<u32>(step < 1 ? 1 : step) << unit_shift(unit);
  for (addr_t p = head_address(value); p < tail; p += stride) {
    if (fold(get_char(p, unit)) == wanted) return true;
  }
  return false;
}

// Each byte of `text` is compared as a codepoint from 0 to 255. The string only has to begin with
// `text`, and an empty `text` always matches.
bool match_literal_q(Cell* value, const char* text) {
  const u32 unit = unit_checked(memory::series_of(value->data2));
  addr_t p = head_address(value);
  const addr_t tail = tail_address(value);
  for (; *text; ++text, p += unit) {
    if (p >= tail || get_char(p, unit) != static_cast<u8>(*text)) return false;
  }
  return true;
}

Cell* make_at(Cell* cell, i32 size) {
  cell->header = TYPE_UNSET;
  // A size of 0 still allocates one byte. The cell then becomes a string with head 0 on the new
  // node.
  const addr_t node = memory::alloc_bytes(size == 0 ? 1 : size);
  *cell = Cell{TYPE_STRING, 0, node, 0};
  return cell;
}

Cell* make_at_unit(Cell* cell, i32 count, u32 unit) {
  cell::set_type(cell, TYPE_UNSET);
  const addr_t node = memory::alloc_codepoints(count, static_cast<i32>(unit));
  cell::set_type(cell, TYPE_STRING);
  cell->data1 = 0;
  cell->data2 = node;
  cell->data3 = 0;
  return cell;
}

// The unit is the narrowest that unit_with allows for every codepoint. make_filled then draws the
// codepoints in order.
Cell* make_from_codepoints(Cell* cell, std::u32string_view text) {
  u32 unit = 1;
  for (const char32_t c : text) unit = unit_with(unit, c);
  const char32_t* next = text.data();
  return make_filled(cell, static_cast<i32>(text.size()), unit, [&] { return *next++; });
}

Cell* push(const Cell* value) { return stack::push(value); }

Cell* load(const u8* bytes, i32 count, Cell* cell, i32 encoding) {
  // Only 0 (UTF-8) and -1 (UTF-16, count / 2 units) are loaded. Any other encoding prints a
  // message and ends the process with status 1.
  if (encoding != 0 && encoding != -1) {
    runtime::print_line(
        {runtime::PrintItem::text("*** Loading Error: input encoding unsupported")});
    std::exit(1);
  }
  // Without a target cell the string gets a new stack slot, which the caller must pop.
  if (cell == nullptr) cell = stack::alloc_slot();
  cell->header = TYPE_UNSET;
  addr_t node;
  if (encoding == 0) {
    node = unicode::load_utf8_new(bytes, count);
  } else {
    node = unicode::load_utf16(bytes, count / 2, nullptr, false);
  }
  *cell = Cell{TYPE_STRING, 0, node, 0};
  return cell;
}

Cell* load_in(const u8* bytes, i32 count, Cell* block, i32 encoding) {
  Cell* loaded = load(bytes, count, nullptr, encoding);  // rooted on the stack meanwhile
  Cell* target = block::alloc_tail(block);
  *target = *loaded;
  // Pops the slot that load pushed.
  stack::pop(1);
  return target;
}

// The string is answered in a stack slot that stays pushed.
Cell* load_utf8(const u8* bytes, i32 count) { return load(bytes, count, nullptr, 0); }

namespace {

addr_t append_wide_or_growing(addr_t b, u32 cp) {
  // With limit 0x7F, a unit-1 buffer holds only ASCII once appended to; any other codepoint widens
  // it to unit 2.
  b = widen_for(b, cp, 0x7F);
  const u32 unit = unit_checked(buf(b));
  u32 node = buf(b)->node;
  const NodeRoot keep(node);  // growth may run the collector, which may move the node
  // Appends room for one unit, growing the buffer when needed.
  const addr_t at = series::alloc_tail_bytes(b, static_cast<i32>(unit));
  unicode::write_unit(arena::at(at), unit, cp);
  // The buffer is found again from its node, which may have moved.
  return memory::buffer_of(node);
}

// The unit a buffer of `unit` has once the `count` codepoints at `units` (of `source_unit`)
// are appended one at a time.
u32 unit_after_appending(u32 unit, const u8* units, u32 source_unit, i32 count) {
  // Stops early once unit 4 is reached. For example, unit 1 with 'a' and 0xE9 appended answers 2.
  for (i32 i = 0; i < count && unit < 4; ++i) {
    const u32 cp = unicode::read_unit(units + static_cast<u32>(i) * source_unit, source_unit);
    if (cp > 0xFFFF) unit = 4;
    else if (cp > 0x7F && unit < 2) unit = 2;
  }
  return unit;
}

}  // namespace

// Answers the buffer's address, which may change.
addr_t append_char(addr_t b, u32 cp) {
  SeriesBuffer* s = buf(b);
  const u32 unit = unit_checked(s);
  // Only an ASCII codepoint with room left is written in place. Everything else goes through
  // widening and growth.
  if (cp < 0x80 && s->tail + unit <= memory::data_end(b)) {  // no widening, no growth
    unicode::write_unit(arena::at(s->tail), unit, cp);
    s->tail += unit;
    return b;
  }
  return append_wide_or_growing(b, cp);
}

// One growth at most, then the units are stored directly.
void append_ascii(Cell* value, const char* text, i32 count) {
  const addr_t b = memory::buffer_of(value->data2);
  const u32 unit = unit_checked(buf(b));
  const u32 bytes = static_cast<u32>(count) * unit;
  SeriesBuffer* s = buf(b);
  u8* out;
  // With room, the tail is bumped in place; otherwise alloc_tail_bytes grows the buffer.
  if (s->tail + bytes <= memory::data_end(b)) {
    out = arena::at(s->tail);
    s->tail += bytes;
  } else {
    out = arena::at(series::alloc_tail_bytes(b, static_cast<i32>(bytes)));
  }
  // No widening is done, so every byte is expected to be ASCII, as concatenate_literal_part
  // guarantees.
  if (unit == 1) {
    std::memcpy(out, text, static_cast<size_t>(count));
    return;
  }
  for (i32 i = 0; i < count; ++i) {
    unicode::write_unit(out + static_cast<u32>(i) * unit, unit, static_cast<u8>(text[i]));
  }
}

addr_t overwrite_char(addr_t b, i32 index, u32 cp) {
  // With limit 0xFF, a unit-1 buffer keeps codepoints up to 0xFF.
  b = widen_for(b, cp, 0xFF);
  const u32 unit = unit_checked(buf(b));
  const u32 shift = unit_shift(unit);
  // The byte offset just past the written unit.
  const u32 end = (static_cast<u32>(index) + 1) << shift;
  b = ensure_capacity(b, end);
  SeriesBuffer* s = buf(b);
  const addr_t at = s->offset + (static_cast<u32>(index) << shift);
  if (at > s->tail) memory::fill(s->tail, at, 0);  // no gap is left holding stale bytes
  unicode::write_unit(arena::at(at), unit, cp);
  // Writing past the tail extends it. For example, unit 1, length 3 and index 5 zero bytes 3 and 4
  // and end the tail at offset + 6.
  if (s->offset + end > s->tail) s->tail = s->offset + end;
  return b;
}

addr_t insert_char(addr_t b, i32 index, u32 cp) {
  b = widen_for(b, cp, 0xFF);
  const u32 unit = unit_checked(buf(b));
  // Makes room for exactly one more unit.
  b = ensure_capacity(b, buf(b)->tail - buf(b)->offset + unit);
  SeriesBuffer* s = buf(b);
  const addr_t at = s->offset + (static_cast<u32>(index) << unit_shift(unit));
  // Shifts everything from the index to the tail up by one unit before the codepoint is written.
  std::memmove(arena::at(at + unit), arena::at(at), s->tail - at);
  s->tail += unit;
  unicode::write_unit(arena::at(at), unit, cp);
  return b;
}

addr_t poke_char(addr_t b, addr_t address, u32 cp) {
  const u32 unit = unit_checked(buf(b));
  // The distance is measured in the old unit, before widening can rescale it.
  const u32 distance = address - buf(b)->offset;
  const addr_t w = widen_for(b, cp, 0xFF);
  const u32 wide = unit_checked(buf(w));
  // Converts the distance to the new unit. For example, distance 3 in unit 1 becomes byte 6 in
  // unit 2.
  const addr_t at = buf(w)->offset + (distance >> unit_shift(unit) << unit_shift(wide));
  unicode::write_unit(arena::at(at), wide, cp);
  return w;
}

void remove_part_at(Cell* value, i32 index, i32 count) {
  SeriesBuffer* s = memory::series_of(value->data2);
  const u32 shift = unit_shift(unit_checked(s));
  const addr_t at = s->offset + (static_cast<u32>(index) << shift);
  // An index at or after the tail, or a count of 0 or less, removes nothing.
  if (at >= s->tail || count <= 0) return;
  const u32 left = (s->tail - at) >> shift;
  // The count is clamped to what remains. For example, length 5, index 3 and count 10 removes 2.
  const u32 n = static_cast<u32>(count) > left ? left : static_cast<u32>(count);
  const addr_t from = at + (n << shift);
  std::memmove(arena::at(at), arena::at(from), s->tail - from);
  s->tail -= n << shift;
}

void remove_char_at(Cell* value, i32 index) { remove_part_at(value, index, 1); }

void truncate_at(addr_t b, i32 count) {
  SeriesBuffer* s = buf(b);
  const u32 bytes = static_cast<u32>(count) << unit_shift(unit_checked(s));
  // Only shortens the string. A negative count, one beyond capacity, or one not below the current
  // length leaves it as it is.
  if (count >= 0 && bytes <= capacity(b) && s->offset + bytes < s->tail)
    s->tail = s->offset + bytes;
}

void reset(Cell* value) {
  SeriesBuffer* s = memory::series_of(value->data2);
  // The unit goes back to 1, the string is emptied, and the head is set to 0.
  s->flags = (s->flags & ~series_flag::unit_mask) | 1;
  s->tail = s->offset;
  value->data1 = 0;
}

addr_t widen_to(addr_t b, u32 to) {
  // Only 2 and 4 are accepted targets.
  if (to != 2 && to != 4) unicode::bad_unit(to);
  return unicode::widen_to(b, to);
}

void move_chars(Cell* source, Cell* target, i32 bytes) {
  const u32 unit = unit_checked(memory::series_of(source->data2));
  head_address(source);
  head_address(target);
  // `bytes` is converted to units using the source's unit.
  const i32 n = bytes >> unit_shift(unit);
  const i32 from = static_cast<i32>(source->data1);
  const i32 at = static_cast<i32>(target->data1);
  for (i32 i = 0; i < n; ++i) {
    // The target buffer is looked up again for each insert, since an insert may move it.
    // Characters are removed from the source only after all have been inserted.
    insert_char(memory::buffer_of(target->data2), at + i, char_at(source, from + i));
  }
  remove_part_at(source, from, n);
}

addr_t copy_widened(addr_t source, addr_t target, i32 new_size, u32 target_unit, i32 source_from,
                    i32 target_at, i32 source_end, bool keep_tail) {
  const u32 from_unit = unit_checked(buf(source));
  // Only unit 1 to 2, or units 1 or 2 to 4, pass. Anything else raises kErrorNoCaseMatch.
  if (!(target_unit == 2 && from_unit == 1) && !(target_unit == 4 && from_unit < 4)) {
    runtime::error(runtime::kErrorNoCaseMatch, 0);
  }
  const SeriesBuffer* s = buf(source);
  const u32 shift = unit_shift(from_unit);
  // A source_end of 0 means the tail.
  const addr_t end =
      source_end == 0 ? s->tail : s->offset + (static_cast<u32>(source_end) << shift);
  const addr_t begin = s->offset + (static_cast<u32>(source_from) << shift);
  // The source units are copied out before any expansion can move or reuse the buffer.
  const std::vector<u8> units(arena::at(begin), arena::at(end > begin ? end : begin));
  // With no target given, the source buffer is expanded and becomes the target.
  if (target == 0) target = memory::expand_series(source, new_size);
  SeriesBuffer* t = buf(target);
  const u32 count = static_cast<u32>(units.size()) >> shift;
  const addr_t at = t->offset + (static_cast<u32>(target_at) << unit_shift(target_unit));
  for (u32 i = 0; i < count; ++i) {
    const u32 cp = unicode::read_unit(units.data() + (i << shift), from_unit);
    unicode::write_unit(arena::at(at + (i << unit_shift(target_unit))), target_unit, cp);
  }
  // Without keep_tail, the tail ends after the written units and the buffer's unit flag becomes
  // target_unit. With keep_tail both stay as they were.
  if (!keep_tail) {
    t->tail = at + (count << unit_shift(target_unit));
    t->flags = (t->flags & ~series_flag::unit_mask) | target_unit;
  }
  return target;
}

void exchange_blocks(addr_t start, i32 first_length, addr_t second, i32 second_length, i32 gap) {
  // The first block is saved. The second is moved to `start`, and the saved bytes are written
  // second_length + gap bytes after `start`.
  const std::vector<u8> first(arena::at(start), arena::at(start) + first_length);
  std::memmove(arena::at(start), arena::at(second), static_cast<size_t>(second_length));
  std::memcpy(arena::at(start + static_cast<u32>(second_length + gap)), first.data(),
              static_cast<size_t>(first_length));
}

addr_t concatenate(Cell* target, Cell* source, i32 part, i32 offset, bool keep, int mode) {
  u32 tnode = target->data2;
  u32 snode = source->data2;
  // Both nodes are rooted, since widening and growth may run the collector.
  const NodeRoot keep_target(tnode);
  const NodeRoot keep_source(snode);
  const u32 tunit = unit_checked(memory::series_of(tnode));
  const u32 sunit = unit_checked(memory::series_of(snode));
  // A narrower target is widened to the source's unit. A narrower source is widened to the
  // target's unit unless `keep` is set, in which case its units are converted one by one below.
  if (tunit < sunit) unicode::widen_to(memory::buffer_of(tnode), sunit);
  else if (sunit < tunit && !keep) unicode::widen_to(memory::buffer_of(snode), tunit);
  const u32 unit = unit_checked(memory::series_of(tnode));
  const u32 src_unit = unit_checked(memory::series_of(snode));
  const u32 shift = unit_shift(unit);
  i32 n = length_from_head(source);
  // A non-negative `part` smaller than the source's length limits the copy.
  if (part >= 0 && part < n) n = part;
  const u32 bytes = static_cast<u32>(n) << shift;
  // With nothing to copy, the target's current buffer is answered.
  if (bytes == 0) return memory::buffer_of(tnode);
  addr_t tb = memory::buffer_of(tnode);
  const u32 used = buf(tb)->tail - buf(tb)->offset;
  // Grows to twice the bytes needed after the copy.
  if (capacity(tb) < used + bytes) {
    tb = memory::expand_series_copy(tb, static_cast<i32>(2 * (used + bytes)));
  }
  // The source units, read before the target moves anything (the two may share the buffer).
  const addr_t shead = head_address(source);
  std::vector<u8> units(arena::at(shead),
                        arena::at(shead) + (static_cast<u32>(n) << unit_shift(src_unit)));
  SeriesBuffer* s = buf(tb);
  // Mode 0 writes at the tail. Every other mode writes at the target's head plus `offset` units.
  const addr_t point =
      mode == 0 ? s->tail : head_address(target) + (static_cast<u32>(offset) << shift);
  // Mode 1 inserts, shifting the rest up. Any other mode overwrites, and the tail moves only when
  // the write passes it.
  if (mode == 1) std::memmove(arena::at(point + bytes), arena::at(point), s->tail - point);
  if (src_unit == unit) {
    std::memcpy(arena::at(point), units.data(), bytes);
  } else {
    for (i32 i = 0; i < n; ++i) {
      const u32 cp = unicode::read_unit(
          units.data() + (static_cast<u32>(i) << unit_shift(src_unit)), src_unit);
      unicode::write_unit(arena::at(point + (static_cast<u32>(i) << shift)), unit, cp);
    }
  }
  if (mode == 1) s->tail += bytes;
  else if (point + bytes > s->tail) s->tail = point + bytes;
  return tb;
}

// Splits `text` into ASCII runs and single bytes. Runs go through append_ascii, and each byte of
// 0x80 or more is appended as the codepoint of that value. For example, "ab", 0xE9, "c" makes
// three appends.
void concatenate_literal_part(Cell* value, const char* text, i32 count) {
  for (i32 i = 0; i < count;) {
    i32 ascii = 0;
    while (i + ascii < count && static_cast<u8>(text[i + ascii]) < 0x80) ++ascii;
    if (ascii == 0) {
      append_char(memory::buffer_of(value->data2), static_cast<u8>(text[i++]));
      continue;
    }
    append_ascii(value, text + i, ascii);
    i += ascii;
  }
}

void append_part(Cell* target, const Cell* source, i32 from, i32 count) {
  if (count <= 0) return;
  addr_t b = memory::buffer_of(target->data2);
  const SeriesBuffer* s = memory::series_of(source->data2);
  const u32 source_unit = unit_checked(s);
  // The final unit is worked out first, so the target is widened at most once.
  const u32 wanted = unit_after_appending(
      unit_checked(buf(b)), arena::at(s->offset) + static_cast<u32>(from) * source_unit,
      source_unit, count);
  if (wanted > unit_checked(buf(b))) b = unicode::widen_to(b, wanted);
  const u32 unit = unit_checked(buf(b));
  u8* out = arena::at(series::alloc_tail_bytes(b, count * static_cast<i32>(unit)));
  // Widening and growth may have run the collector: the source is read only now.
  s = memory::series_of(source->data2);
  const u8* units = arena::at(s->offset) + static_cast<u32>(from) * source_unit;
  if (source_unit == unit) {
    std::memcpy(out, units, static_cast<size_t>(count) * unit);
    return;
  }
  for (i32 i = 0; i < count; ++i) {
    const u32 cp = unicode::read_unit(units + static_cast<u32>(i) * source_unit, source_unit);
    unicode::write_unit(out + static_cast<u32>(i) * unit, unit, cp);
  }
}

void concatenate_literal(Cell* value, const char* text) {
  concatenate_literal_part(value, text, static_cast<i32>(std::strlen(text)));
}

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
// Both answers point into these static buffers, which the next call overwrites.
char byte_hex[3];
char int_hex[9] = "00000000";
}  // namespace

// For example, 0x3C answers "3C".
const char* byte_to_hex(u8 byte) {
  byte_hex[0] = kHexDigits[byte >> 4];
  byte_hex[1] = kHexDigits[byte & 15];
  byte_hex[2] = 0;
  return byte_hex;
}

const char* int_to_hex(i32 value, bool trim) {
  u32 v = static_cast<u32>(value);
  // Always eight digits, in two's complement for negative values; for example, -1 gives
  // "FFFFFFFF".
  for (int i = 7; i >= 0; --i, v >>= 4) int_hex[i] = kHexDigits[v & 15];
  int_hex[8] = 0;
  // Trimming drops the leading zeros. For example, 0x1A gives "1A", and zero gives "00".
  if (!trim) return int_hex;
  if (value == 0) return "00";
  const char* p = int_hex;
  while (*p == '0') ++p;
  return p;
}

// Parses `count` bytes as characters, leaving `unparsed` as dtoa::to_float sets it.
double to_float(addr_t address, i32 count, i32& unparsed) {
  const char* first = reinterpret_cast<const char*>(arena::at(address));
  return dtoa::to_float(first, first + count, 0, unparsed);
}

}  // namespace zel::string

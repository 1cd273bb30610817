// binary! modification actions: append and insert, change, trim, the bitwise actions and
// complement. Each converts its value to bytes first (raising before the buffer is touched),
// then grows the buffer at most once and writes in place.
#include <algorithm>
#include <array>
#include <cstring>

#include "datatypes/binary.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/series.h"
#include "runtime/stack.h"

namespace zel::binary {

namespace {

SeriesBuffer* buf(const Cell* value) { return memory::series_of(value->data2); }
i32 abs_length(const Cell* value) {
  return static_cast<i32>(buf(value)->tail - buf(value)->offset);
}

[[noreturn]] void no_memory() { fire(ErrorCategory::internal, internal_error::no_memory); }

// A total above the 32-bit range raises no-memory instead of wrapping into a short buffer.
i32 checked_total(i64 total) {
  if (total > INT32_MAX) no_memory();
  return static_cast<i32>(total);
}

// Grows the buffer of `value` so that `length` bytes fit from its first used byte: twice the
// old size, or exactly the need when that is more.
void reserve(Cell* value, i32 length) {
  const addr_t b = memory::buffer_of(value->data2);
  // Room counts from the buffer's first byte, so `length` is an absolute length, bytes before the
  // head included. The buffer may move, so callers re-read `buf` afterwards.
  const u32 room = memory::data_end(b) - buf(value)->offset;
  if (static_cast<u32>(length) <= room) return;
  memory::expand_series_copy(b, memory::grown_size(memory::buffer(b)->size, length));
}

// Writes the bytes at `at`, then repeats them until `total` bytes are filled.
void write_repeated(addr_t at, const std::vector<u8>& bytes, i32 total) {
  std::memcpy(arena::at(at), bytes.data(), bytes.size());
  memory::fill_pattern(at, static_cast<i32>(bytes.size()), total / static_cast<i32>(bytes.size()));
}

// char! and integer! give one byte when below 256. binary! gives each byte from its head. Any
// other value is read as a string, keeping only code points below 256. Copies are used so that
// clamping the head never writes to the argument.
std::array<bool, 256> byte_set(Cell* with) {
  std::array<bool, 256> set{};
  const u32 t = type_of(with);
  if (t == TYPE_CHAR || t == TYPE_INTEGER) {
    if (with->data2 < 256) set[with->data2] = true;
  } else if (t == TYPE_BINARY) {
    Cell v = *with;
    const u8* p = arena::at(head_address(&v));
    for (i32 i = 0, n = length_from_head(&v); i < n; ++i) set[p[i]] = true;
  } else {
    Cell v = *with;
    const u32 unit = memory::unit_of(memory::series_of(v.data2));
    for (addr_t p = string::head_address(&v); p < string::tail_address(&v); p += unit) {
      const u32 cp = string::get_char(p, unit);
      if (cp < 256) set[cp] = true;
    }
  }
  return set;
}

// Keeps only the bytes from the head that the predicate keeps.
template <class Drop>
void remove_bytes(Cell* series, Drop drop) {
  // Kept bytes are compacted toward the head in their order, and the tail drops by the number
  // removed.
  u8* p = arena::at(head_address(series));
  const i32 n = length_from_head(series);
  i32 kept = 0;
  for (i32 i = 0; i < n; ++i) {
    if (!drop(p[i])) p[kept++] = p[i];
  }
  buf(series)->tail -= static_cast<u32>(n - kept);
}

void trim_head_tail(Cell* series, bool head, bool tail) {
  u8* p = arena::at(head_address(series));
  const i32 n = length_from_head(series);
  i32 first = 0;
  i32 end = n;
  // /tail alone skips the leading pass and /head alone skips the trailing pass. Neither or both
  // trim zero bytes on both ends: 00 01 00 02 00 with /head gives 01 00 02 00.
  if (!(tail && !head)) {
    while (first < end && p[first] == 0) ++first;
  }
  if (!(head && !tail)) {
    while (end > first && p[end - 1] == 0) --end;
  }
  std::memmove(p, p + first, static_cast<size_t>(end - first));
  buf(series)->tail -= static_cast<u32>(n - (end - first));
}

}  // namespace

Cell* append(Cell* series, Cell* value, const InsertArgs& args) {
  const i32 length = length_from_head(series);
  const i32 head = abs_length(series) - length;
  // Inserts at the head unless appending or the series is empty from its head.
  const bool at_tail = args.append || length == 0;
  // Conversion comes first, so a refused value raises before the buffer is grown or shifted.
  const std::vector<u8> bytes = value_bytes(value, args.part, args.only, Conversion::write);
  // An empty result or a count below 1 leaves the series, head included, as it was.
  if (bytes.empty() || args.dup < 1) return series;
  const i32 total = checked_total(static_cast<i64>(bytes.size()) * args.dup);
  const i32 old_length = abs_length(series);
  reserve(series, checked_total(static_cast<i64>(old_length) + total));
  SeriesBuffer* s = buf(series);
  const addr_t point = at_tail ? s->tail : s->offset + static_cast<u32>(head);
  // Opens a gap of `total` bytes. At the tail nothing moves.
  std::memmove(arena::at(point + static_cast<u32>(total)), arena::at(point), s->tail - point);
  write_repeated(point, bytes, total);
  s->tail += static_cast<u32>(total);
  // After an insert the head stands just past the new bytes: head 2 with 3 bytes twice gives head
  // 8. Appending sets head 0.
  series->data1 = args.append ? 0 : static_cast<u32>(point - s->offset) + static_cast<u32>(total);
  return series;
}

Cell* change(Cell* series, Cell* value, const InsertArgs& args) {
  const i32 rest = length_from_head(series);
  const i32 head = abs_length(series) - rest;
  // `any` mode forms types the engine has no rule for, instead of raising.
  const std::vector<u8> bytes = value_bytes(value, 0, false, Conversion::any);
  const i32 count = args.dup < 1 ? 0 : args.dup;
  const i32 total = checked_total(static_cast<i64>(bytes.size()) * count);
  // A /part of 0 or more replaces that many bytes. -1 replaces as many as are written, and other
  // negatives replace none. All are capped at the bytes left from the head. For example, 2 bytes
  // written 3 times with -1 replaces 6, capped to 5 when 5 remain.
  i32 replaced = args.part >= 0 ? args.part : (args.part == -1 ? total : 0);
  replaced = std::min(replaced, rest);
  const i64 new_length = static_cast<i64>(abs_length(series)) + total - replaced;
  reserve(series, checked_total(new_length));
  SeriesBuffer* s = buf(series);
  const addr_t at = s->offset + static_cast<u32>(head);
  const addr_t after = at + static_cast<u32>(replaced);
  // The bytes after the replaced run move to just past the new bytes, shifting left or right as
  // the sizes differ.
  std::memmove(arena::at(at + static_cast<u32>(total)), arena::at(after), s->tail - after);
  if (total > 0) write_repeated(at, bytes, total);
  s->tail = s->offset + static_cast<u32>(new_length);
  // The head is left after the written bytes, clamped to the new length.
  series->data1 = static_cast<u32>(std::min<i64>(head + total, new_length));
  return series;
}

Cell* trim(Cell* series, const TrimArgs& args) {
  // Clamps a head past the tail before the trims read from it.
  length_from_head(series);
  // /with takes precedence over /all, and /all over /auto and /lines, which raise not-done.
  if (stack::present_q(args.with)) {
    const std::array<bool, 256> set = byte_set(args.with);
    remove_bytes(series, [&set](u8 b) { return set[b]; });
  } else if (args.all) {
    remove_bytes(series, [](u8 b) { return b == 0; });
  } else if (args.auto_ || args.lines) {
    fire(ErrorCategory::internal, internal_error::not_done);
  } else {
    trim_head_tail(series, args.head, args.tail);
  }
  return series;
}

Cell* do_bitwise(int op) {
  Cell* a = stack::argument(0);
  Cell* b = stack::argument(1);
  // Only the second argument is checked here.
  if (type_of(b) != TYPE_BINARY) {
    const Cell v = *b;
    fire(ErrorCategory::script, script_error::invalid_arg, &v);
  }
  const i32 la = length_from_head(a);
  const i32 lb = length_from_head(b);
  const i32 n = std::max(la, lb);
  // The result is as long as the longer operand. Head addresses are read after this allocation,
  // because it may move buffers.
  Cell* result = make_at(stack::alloc_slot(), n);
  const u8* pa = arena::at(head_address(a));
  const u8* pb = arena::at(head_address(b));
  u8* out = arena::at(buf(result)->offset);
  for (i32 i = 0; i < n; ++i) {
    const bool both = i < la && i < lb;
    // Where only one operand has a byte, AND gives 0, while OR and XOR copy that byte.
    const u8 x = i < la ? pa[i] : pb[i];
    if (!both) {
      out[i] = op == 6 ? 0 : x;
    } else if (op == 6) {
      out[i] = static_cast<u8>(pa[i] & pb[i]);
    } else if (op == 5) {
      out[i] = static_cast<u8>(pa[i] | pb[i]);
    } else {
      out[i] = static_cast<u8>(pa[i] ^ pb[i]);
    }
  }
  buf(result)->tail = buf(result)->offset + static_cast<u32>(n);
  *stack::arguments() = *result;
  stack::pop(1);
  return stack::arguments();
}

Cell* and_tilde() { return do_bitwise(6); }
Cell* or_tilde() { return do_bitwise(5); }
Cell* xor_tilde() { return do_bitwise(7); }

Cell* complement(Cell* value) {
  // Inverts every bit in place from the head. Bytes before the head are unchanged.
  u8* p = arena::at(head_address(value));
  for (i32 i = 0, n = length_from_head(value); i < n; ++i) p[i] = static_cast<u8>(~p[i]);
  return value;
}

}  // namespace zel::binary

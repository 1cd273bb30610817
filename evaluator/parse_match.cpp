// Matching plain values against PARSE input, unit by unit over the raw buffer.
#include "evaluator/parse_match.h"

#include <vector>

#include "datatypes/actions.h"
#include "datatypes/binary.h"
#include "datatypes/bitset.h"
#include "datatypes/block.h"
#include "datatypes/typeset.h"
#include "runtime/case_folding.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "services/lexer.h"

namespace zel::parse {

namespace {

// `first` is an arena address, not a pointer, so every unit is read through arena::at at the time
// of use.
struct View {
  addr_t first;
  u32 unit;
  i32 length;  // units from the buffer's first unit
  i32 head;    // the cell's head index, clamped to 0..length
};

// The head is clamped into the buffer: with a length of 5, a head of 7 becomes 5 and a head of -2
// becomes 0.
View view_of(const Cell* series) {
  const SeriesBuffer* s = memory::series_of(series->data2);
  const u32 unit = memory::unit_of(s);
  const u32 bytes = s->tail - s->offset;
  const i32 length = static_cast<i32>(unit == 1 ? bytes : bytes / unit);
  i32 head = static_cast<i32>(series->data1);
  head = head < 0 ? 0 : (head > length ? length : head);
  return View{s->offset, unit, length, head};
}

// Units of 2 or 4 bytes are assembled little-endian: the bytes 0x41 0x00 give 0x41.
u32 unit_at(const View& v, i32 i) {
  const u8* p = arena::at(v.first + static_cast<u32>(i) * v.unit);
  if (v.unit == 1) return *p;
  if (v.unit == 2) return static_cast<u32>(p[0] | (p[1] << 8));
  return static_cast<u32>(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24));
}

// Both sides of a case-insensitive comparison go through the same case_::change call, so equal
// results mean the two chars fold together.
u32 fold(u32 cp, bool fold_case) {
  return fold_case ? static_cast<u32>(case_::change(static_cast<i32>(cp), true)) : cp;
}

// The units of a string value from its head, compared with the input at `at`.
bool text_at(const View& in, i32 at, i32 limit, const Cell* value, bool fold_case, i32* advance) {
  // A tag! matches with its '<' and '>' around it: a tag "b" has n = 1 and total = 3, and needs 3
  // units before `limit`.
  const View v = view_of(value);
  const bool tag = type_of(value) == TYPE_TAG;
  const i32 n = v.length - v.head;
  const i32 total = n + (tag ? 2 : 0);
  if (at + total > limit) return false;
  i32 p = at;
  if (tag && unit_at(in, p++) != '<') return false;
  // When both sides have one-byte units the raw bytes are compared directly, and same_char is
  // asked only where two bytes differ.
  if (in.unit == 1 && v.unit == 1) {
    const u8* a = arena::at(in.first + static_cast<u32>(p));
    const u8* b = arena::at(v.first + static_cast<u32>(v.head));
    for (i32 i = 0; i < n; ++i) {
      if (a[i] != b[i] && !same_char(a[i], b[i], fold_case)) return false;
    }
  } else {
    for (i32 i = 0; i < n; ++i) {
      if (!same_char(unit_at(in, p + i), unit_at(v, v.head + i), fold_case)) return false;
    }
  }
  if (tag && unit_at(in, p + n) != '>') return false;
  *advance = total;
  return true;
}

// The bytes a value stands for in binary input; false for a value that cannot match bytes.
bool value_bytes_of(const Cell* value, std::vector<u8>& out) {
  // binary! gives its bytes from head to tail, and char! a single byte only up to 0xFF. The string
  // types are converted on a copy through binary::value_bytes; any other type answers false, so it
  // never matches binary input.
  const u32 t = type_of(value);
  if (t == TYPE_BINARY) {
    const View v = view_of(value);
    const u8* p = arena::at(v.first);
    out.assign(p + v.head, p + v.length);
    return true;
  }
  if (t == TYPE_CHAR) {
    if (value->data2 > 0xFF) return false;
    out.assign(1, static_cast<u8>(value->data2));
    return true;
  }
  if (!string_type_q(t)) return false;
  Cell copy = *value;
  out = binary::value_bytes(&copy, 0, false, binary::Conversion::write);
  return true;
}

// The bounds are checked before any byte is read; an empty byte list always matches and covers no
// bytes.
bool bytes_at(const View& in, i32 at, i32 limit, const std::vector<u8>& bytes) {
  const i32 n = static_cast<i32>(bytes.size());
  if (at + n > limit) return false;
  const u8* p = arena::at(in.first + static_cast<u32>(at));
  for (i32 i = 0; i < n; ++i) {
    if (p[i] != bytes[static_cast<size_t>(i)]) return false;
  }
  return true;
}

}  // namespace

bool same_folded(u32 a, u32 b) { return fold(a, true) == fold(b, true); }

i32 abs_length(const Cell* input) { return view_of(input).length; }

// Does no bounds check, so the index must be below the buffer length.
Cell item_at(const Cell* input, i32 index) {
  const View v = view_of(input);
  switch (kind_of(input)) {
    case InputKind::binary: return Cell{TYPE_INTEGER, 0, unit_at(v, index), 0};
    case InputKind::string: return Cell{TYPE_CHAR, 0, unit_at(v, index), 0};
    case InputKind::block: break;
  }
  return *block::abs_cell_at(input, index);
}

// A lit-word! or lit-path! compares literally, with LITERAL_CASE under STRICT_EQUAL and LITERAL
// otherwise; every other value uses the mode as given.
bool match_value(const Cell* item, const Cell* value, i32 mode) {
  const u32 t = type_of(value);
  const i32 op = (t == TYPE_LIT_WORD || t == TYPE_LIT_PATH)
                     ? (mode == actions::STRICT_EQUAL ? actions::LITERAL_CASE : actions::LITERAL)
                     : mode;
  Cell a = *item;
  Cell b = *value;
  return actions::compare(&a, &b, op);
}

// The checks go in order: block input, then a bitset over units, then binary bytes, then char!,
// then the string types. Any other value type on string input answers false. `advance` is
// meaningful only when the answer is true; block input sets it to 1 even when nothing matches.
bool match_at(const Cell* input, i32 at, i32 limit, const Cell* value, i32 mode, i32* advance) {
  if (at >= limit) return false;
  const View in = view_of(input);
  const u32 t = type_of(value);
  const InputKind kind = kind_of(input);
  if (kind == InputKind::block) {
    *advance = 1;
    const Cell item = *block::abs_cell_at(input, at);
    return match_value(&item, value, mode);
  }
  if (t == TYPE_BITSET) {
    *advance = 1;
    return bitset::member_q(value, unit_at(in, at));
  }
  if (kind == InputKind::binary) {
    std::vector<u8> bytes;
    if (!value_bytes_of(value, bytes) || !bytes_at(in, at, limit, bytes)) return false;
    *advance = static_cast<i32>(bytes.size());
    return true;
  }
  const bool fold_case = mode != actions::STRICT_EQUAL;
  if (t == TYPE_CHAR) {
    *advance = 1;
    return same_char(unit_at(in, at), value->data2, fold_case);
  }
  return string_type_q(t) && text_at(in, at, limit, value, fold_case, advance);
}

namespace {

// One-byte input goes through count_narrow's byte-table loop; wider units test each code point
// through Members::has.
i32 count_members(const View& in, i32 at, i32 stop, const Cell* bitset) {
  const Members members(memory::series_of(bitset->data2));
  if (in.unit == 1) return count_narrow(arena::at(in.first), at, stop, members);
  i32 p = at;
  while (p < stop && members.has(unit_at(in, p))) ++p;
  return p - at;
}

}  // namespace

// The count stops at `limit` or at `max` units: at = 3, limit = 10 and max = 4 give stop = 7,
// while max = -1 gives 10. A value that is not a bitset has its data2 compared as a single code
// point.
i32 count_units(const Cell* input, i32 at, i32 limit, const Cell* value, i32 mode, i32 max) {
  const View in = view_of(input);
  const i32 stop = max < 0 || limit - at < max ? limit : at + max;
  if (type_of(value) == TYPE_BITSET) return count_members(in, at, stop, value);
  const bool fold_case = mode != actions::STRICT_EQUAL;
  const u32 wanted = fold(value->data2, fold_case);
  i32 p = at;
  while (p < stop && fold(unit_at(in, p), fold_case) == wanted) ++p;
  return p - at;
}

bool repeat_matches(const Cell* input, i32 at, i32 limit, const Cell* value, i32 min, i32 max,
                    i32 mode, i32* count, i32* end) {
  // When fewer units remain than `min`, the call fails at once with a count of 0 and `end` at
  // `at`.
  i32 n = 0;
  i32 p = at;
  const bool empty_text = kind_of(input) != InputKind::block && string_type_q(type_of(value)) &&
                          view_of(value).length == view_of(value).head &&
                          type_of(value) != TYPE_TAG;
  if (limit - at < min) {
    *count = 0;
    *end = at;
    return false;
  }
  // The empty text is counted without the head moving. An unbounded max counts it as max(min, 1),
  // so min 0 and max -1 give n = 1 with `end` still at `at`.
  if (empty_text) {
    // An empty text matches without moving: it is counted once for the minimum.
    n = max < 0 ? (min > 1 ? min : 1) : max;
  } else {
    i32 step = 0;
    // The loop stops at the limit, when `max` matches are counted, or at the first mismatch; only
    // the matches counted before that point move `p`.
    while (p < limit && (max < 0 || n < max) && match_at(input, p, limit, value, mode, &step)) {
      p += step;
      ++n;
    }
  }
  *count = n;
  *end = p;
  return n >= min && (max < 0 || n <= max);
}

// Only string input restricts the value, to char!, bitset! or a string type; block and binary
// input take any value, and match_at decides. The scan is linear and answers the first hit.
bool search(const Cell* input, i32 at, i32 limit, const Cell* value, i32 mode, i32* start,
            i32* end) {
  const u32 t = type_of(value);
  const InputKind kind = kind_of(input);
  if (kind == InputKind::string && t != TYPE_CHAR && t != TYPE_BITSET && !string_type_q(t)) {
    const Cell v = *value;
    fire(ErrorCategory::script, script_error::parse_rule, &v);
  }
  for (i32 p = at; p < limit; ++p) {
    i32 step = 0;
    if (match_at(input, p, limit, value, mode, &step)) {
      *start = p;
      *end = p + step;
      return true;
    }
  }
  return false;
}

// The bytes are copied up to the buffer's end, not to `limit`; a token longer than `limit - at` is
// then refused. A scan answering a type of 0 or less, or consuming nothing, is no match. A
// datatype! compares its data1 with the scanned type, and a typeset! tests membership.
bool match_datatype(const Cell* input, i32 at, i32 limit, const Cell* rule, i32* consumed) {
  const View in = view_of(input);
  if (at >= limit) return false;
  lexer::ScanOptions options;
  options.one = true;
  options.scan = true;
  // The scan reads raw bytes; copy them out so no arena address is held across the lexer.
  const u8* p = arena::at(in.first + static_cast<u32>(at));
  const std::vector<u8> bytes(p, p + (in.length - at));
  u32 used = 0;
  const i32 type = lexer::scan(nullptr, bytes.data(), static_cast<u32>(bytes.size()), options,
                               &used);
  *consumed = static_cast<i32>(used);
  if (type <= 0 || used == 0 || static_cast<i32>(used) > limit - at) return false;
  if (type_of(rule) == TYPE_DATATYPE) return static_cast<i32>(rule->data1) == type;
  return typeset::has_q(rule, static_cast<u32>(type));
}

}  // namespace zel::parse

// PARSE's matching of plain values against the input: one value at the head, repeated values,
// the to/thru search for a literal target, and datatype matching on binary input.
//
// The input is any block type, any string type or a binary!. Positions are absolute indexes in
// units of the input's buffer (cells, codepoints or bytes); `limit` is the end of the range
// (the tail, or a lower part limit). Comparison modes: 0 case-insensitive, 2 case-sensitive.
// Nothing here allocates arena memory except the datatype scan of binary input; addresses are
// read fresh from the cells at every call.
#pragma once
#include <cstring>

#include "evaluator/parse.h"
#include "runtime/cell.h"
#include "runtime/memory.h"

namespace zel::parse {

enum class InputKind : u8 { block, string, binary };

// string!, file!, url!, tag!, email! and ref!.
inline bool string_type_q(u32 t) {
  return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_TAG || t == TYPE_EMAIL ||
         t == TYPE_REF;
}

inline InputKind kind_of(const Cell* input) {
  const u32 t = type_of(input);
  if (t == TYPE_BINARY) return InputKind::binary;
  return string_type_q(t) ? InputKind::string : InputKind::block;
}
// Units of the whole buffer (from its first unit, the head ignored).
i32 abs_length(const Cell* input);
// The item at an absolute index: integer! byte, char! or the cell itself.
Cell item_at(const Cell* input, i32 index);

// Whether the value matches at `at`; on a match `advance` is the units it covers (the head then
// moves by it). `limit` bounds what a match may cover.
bool match_at(const Cell* input, i32 at, i32 limit, const Cell* value, i32 mode, i32* advance);
// Whether two code points are the same char: equal, or equal once case-folded with fold_case.
// Two ASCII chars fold together only as the two cases of a letter, told without the tables.
bool same_folded(u32 a, u32 b);  // case-folded only
inline bool same_char(u32 a, u32 b, bool fold_case) {
  if (a == b) return true;
  if (!fold_case) return false;
  if ((a | b) < 0x80) return (a ^ b) == 0x20 && (a | 0x20) - 'a' < 26;
  return same_folded(a, b);
}

// A bitset's membership with its bytes looked up once: a test or a count allocates nothing, so
// the address stays valid while it runs.
struct Members {
  const u8* bytes;
  i64 bits;
  bool complemented;

  explicit Members(const SeriesBuffer* s)
      : bytes(arena::at(s->offset)),
        bits(8 * static_cast<i64>(s->tail - s->offset)),
        complemented((s->flags & series_flag::complement) != 0) {}
  bool has(u32 cp) const {
    return cp < bits ? (bytes[cp >> 3] & (0x80u >> (cp & 7))) != 0 : complemented;
  }
};

// The one-byte units from `at` before `stop` that are members, counted.
inline i32 count_narrow(const u8* units, i32 at, i32 stop, const Members& members) {
  static constexpr u8 kBit[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
  const u32 bytes = members.bits < 256 ? static_cast<u32>(members.bits >> 3) : 32;
  i32 p = at;
  for (; p < stop; ++p) {
    const u32 u = units[p];
    if ((u >> 3) < bytes ? (members.bytes[u >> 3] & kBit[u & 7]) == 0 : !members.complemented) {
      break;
    }
  }
  return p - at;
}

// Whether the n bytes at a and b are equal, compared a word at a time: a literal of a rule is
// mostly a few bytes, so the last word overlaps the one before instead of a byte loop.
template <class T>
inline bool same_word(const u8* a, const u8* b) {
  T x;
  T y;
  std::memcpy(&x, a, sizeof(T));
  std::memcpy(&y, b, sizeof(T));
  return x == y;
}
inline bool same_bytes(const u8* a, const u8* b, i32 n) {
  if (n >= 8) {
    for (i32 i = 0; i + 8 < n; i += 8) {
      if (!same_word<u64>(a + i, b + i)) return false;
    }
    return same_word<u64>(a + n - 8, b + n - 8);
  }
  if (n >= 4) return same_word<u32>(a, b) && same_word<u32>(a + n - 4, b + n - 4);
  if (n >= 2) return same_word<u16>(a, b) && same_word<u16>(a + n - 2, b + n - 2);
  return n == 0 || a[0] == b[0];
}

// String input of one-byte units, `at` before `limit`: the match of a char!, bitset! or string!
// (one-byte units) value as match_at answers it, without its general set-up: the units it covers,
// or kNoMatch. kOtherValue for any other value, which match_at then takes.
inline constexpr i32 kNoMatch = -1;
inline constexpr i32 kOtherValue = -2;
inline i32 match_narrow(const u8* units, i32 at, i32 limit, const Cell* value, i32 mode) {
  const bool fold_case = mode != kCaseSensitive;
  switch (type_of(value)) {
    case TYPE_CHAR: return same_char(units[at], value->data2, fold_case) ? 1 : kNoMatch;
    case TYPE_BITSET: return Members(memory::series_of(value->data2)).has(units[at]) ? 1 : kNoMatch;
    case TYPE_STRING: break;
    default: return kOtherValue;
  }
  const SeriesBuffer* s = memory::series_of(value->data2);
  if (memory::unit_of(s) != 1) return kOtherValue;
  const i32 length = static_cast<i32>(s->tail - s->offset);
  const i32 from = static_cast<i32>(value->data1);
  const i32 n = from < 0 ? length : (from > length ? 0 : length - from);
  if (at + n > limit) return kNoMatch;
  const u8* a = units + at;
  const u8* b = arena::at(s->offset) + (length - n);
  if (same_bytes(a, b, n)) return n;  // equal bytes are matching chars
  if (!fold_case) return kNoMatch;
  for (i32 i = 0; i < n; ++i) {
    if (!same_char(a[i], b[i], fold_case)) return kNoMatch;
  }
  return n;
}

// Block items: the compare action in the mode; a lit-word! or lit-path! value compares
// literally (mode 10 case-sensitive, 11 not), so it matches a word of the same spelling.
bool match_value(const Cell* item, const Cell* value, i32 mode);

// Counts the units from `at` that are members of the bitset or equal to the char (string or
// binary input), up to `max` (-1 unbounded).
i32 count_units(const Cell* input, i32 at, i32 limit, const Cell* value, i32 mode, i32 max);
bool repeat_matches(const Cell* input, i32 at, i32 limit, const Cell* value, i32 min, i32 max,
                    i32 mode, i32* count, i32* end);

// A plain value repeated from `at`: the matches counted up to `max` (-1 unbounded). Answers
// whether count >= min (and <= max); `count` and `end` (the position after the last counted
// match) are written back. A char or bitset over units is counted in one pass.
inline bool repeat_value(const Cell* input, i32 at, i32 limit, const Cell* value, i32 min, i32 max,
                         i32 mode, i32* count, i32* end) {
  const u32 t = type_of(value);
  if (kind_of(input) != InputKind::block && (t == TYPE_BITSET || t == TYPE_CHAR) && at < limit) {
    const i32 n = count_units(input, at, limit, value, mode, max);
    *count = n;
    *end = at + n;
    return n >= min;
  }
  return repeat_matches(input, at, limit, value, min, max, mode, count, end);
}

// The first position from `at` where the literal value matches: writes the hit's start and
// end. Answers false when there is none. String input with a value that cannot be searched
// raises `parse-rule`.
bool search(const Cell* input, i32 at, i32 limit, const Cell* value, i32 mode, i32* start,
            i32* end);

// Binary input only: scans one token from `at` and checks its type against a datatype! or
// typeset! rule; `consumed` is the token's length in bytes.
bool match_datatype(const Cell* input, i32 at, i32 limit, const Cell* rule, i32* consumed);

}  // namespace zel::parse

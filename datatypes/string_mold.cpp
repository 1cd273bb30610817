// String mold and form, and the caret escapes shared with char! and the vector formatter.
#include "datatypes/string_mold.h"

#include "datatypes/string.h"
#include "runtime/code_units.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/unicode_errors.h"

namespace zel::string {

namespace {

// Escape letters of the codepoints 00h-5Eh; 0 means none.
constexpr char kEscapes[0x5F] = {
    '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '-', '/', 'K', 'L', 'M', 'N', 'O',
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '[', '\\', ']', '^', '_',
    0, 0, '"', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '^'};

// Length from the head at which a string is molded between braces rather than quotes; mold_plain
// also refuses any string this long, so a 49-unit plain string is quoted there, while a 50-unit
// one goes through mold and gets braces.
constexpr i32 kBraceLength = 50;

// Only unit sizes 1, 2 and 4 are accepted; any other size read from the buffer is passed to
// unicode::bad_unit.
u32 unit_of_value(const Cell* v) {
  const u32 unit = memory::unit_of(memory::series_of(v->data2));
  if (unit != 1 && unit != 2 && unit != 4) unicode::bad_unit(unit);
  return unit;
}

// Whether a codepoint is molded as itself: neither escaped nor one that the delimiters make
// special ("{" and "}" between braces).
bool plain_q(u32 c, bool braces, bool all) {
  // Codepoints 80h-9Fh are never plain; those above 9Fh are plain unless every non-ASCII codepoint
  // is to be escaped.
  if (c >= 0x80) return c > 0x9F && !all;
  // The caret is never plain because it opens every escape.
  if (c < 0x20 || c == 0x7F || c == '^') return false;
  // Between braces the quote stands for itself but braces do not; between quotes it is the other
  // way round.
  return braces ? c != '{' && c != '}' : c != '"';
}

// How many codepoints from `at` on (at most `limit`) are molded as themselves.
i32 plain_run(addr_t at, u32 unit, i32 limit, bool braces, bool all) {
  // Nothing in the loop appends, so the raw arena pointer stays valid while it runs.
  const u8* p = arena::at(at);
  i32 n = 0;
  // Stops at the first codepoint that needs handling or at the limit; for "ab^c" with limit 4 the
  // run is 2.
  while (n < limit &&
         plain_q(unicode::read_unit(p + static_cast<u32>(n) * unit, unit), braces, all))
    ++n;
  return n;
}

}  // namespace

void append_escaped_char(Cell* out, u32 cp, bool all) {
  // 1Eh is caught before the table, whose entry for it is '^' and would give the same "^^" as the
  // caret itself.
  if (cp == 0x1E || (cp >= 0x80 && cp <= 0x9F) || (all && cp > 0x7F)) {
    concatenate_literal(out, "^(");
    concatenate_literal(out, int_to_hex(static_cast<i32>(cp), true));
    concatenate_literal(out, ")");
  } else if (cp < 0x5F && kEscapes[cp] != 0) {
    const char escape[3] = {'^', kEscapes[cp], 0};
    concatenate_literal(out, escape);
  } else if (cp == 0x7F) {
    concatenate_literal(out, "^~");
  } else {
    append_char_to(out, cp);
  }
}

// Writes the text without escapes, cut to part's integer when part is given (-1 means no limit);
// the budget still drops by the whole length from the head.
i32 form(Cell* value, Cell* out, Cell* part, i32 budget) {
  const i32 length = length_from_head(value);
  const i32 limit = stack::present_q(part) ? static_cast<i32>(part->data2) : -1;
  concatenate(out, value, limit, 0, true, 0);
  return budget - length;
}

// Adds to the caller's counters instead of resetting them, so they must start at zero.
void count_quotes_newlines(addr_t start, addr_t end, u32 unit, i32& quotes, i32& newlines) {
  const u8* units = arena::at(start);
  for (u32 i = 0; i < end - start; i += unit) {
    const u32 c = unicode::read_unit(units + i, unit);
    if (c == '"') ++quotes;
    else if (c == '\n') ++newlines;
  }
}

// Called at an opening brace; true once depth returns to zero. "{a}" gives depths 1, 0 and true;
// "{{a}" ends at depth 1 and gives false.
bool closing_brace_q(addr_t start, addr_t end, u32 unit) {
  i32 depth = 0;
  for (addr_t p = start; p < end; p += unit) {
    const u32 c = get_char(p, unit);
    if (c == '{') ++depth;
    else if (c == '}' && --depth == 0) return true;
  }
  return false;
}

i32 mold_plain(Cell* value, Cell* out) {
  const SeriesBuffer* s = memory::series_of(value->data2);
  if (memory::unit_of(s) != 1) return -1;
  const addr_t head = head_address(value);
  const i32 count = static_cast<i32>(s->tail - head);
  if (count >= kBraceLength) return -1;
  char text[kBraceLength + 2];
  const u8* p = arena::at(head);
  for (i32 i = 0; i < count; ++i) {
    // plain_q would pass single-byte units above 9Fh, so this path also rejects every unit from
    // 80h up.
    if (p[i] >= 0x80 || !plain_q(p[i], false, false)) return -1;
    text[i + 1] = static_cast<char>(p[i]);
  }
  // The quotes go in only after the loop, so an early -1 leaves out untouched; "ab" becomes
  // "\"ab\"" and 4 is answered.
  text[0] = '"';
  text[count + 1] = '"';
  append_ascii(out, text, count + 2);
  return count + 2;
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  if (!stack::present_q(args.part)) {
    const i32 written = mold_plain(value, out);
    if (written >= 0) return budget - written;
  }
  const u32 unit = unit_of_value(value);
  const addr_t head = head_address(value);
  const addr_t tail = tail_address(value);
  addr_t end = tail;
  // With a nonzero part the walk is capped by the budget in bytes: budget 10 over a 30-unit string
  // of 2-byte units gives room 20, so 10 codepoints; a negative budget gives none.
  if (stack::present_q(args.part) && static_cast<i32>(args.part->data2) != 0) {
    const i64 room = budget < 0 ? 0 : static_cast<i64>(budget) * unit;
    if (static_cast<i64>(head) + room < static_cast<i64>(tail)) end = head + static_cast<u32>(room);
  }
  i32 quotes = 0;
  i32 newlines = 0;
  count_quotes_newlines(head, end, unit, quotes, newlines);
  // Braces are chosen from the counts over the capped span, but the length test uses the whole
  // length from the head.
  const bool braces = newlines >= 3 || quotes > 0 || length_from_head(value) >= kBraceLength;
  const i32 count = static_cast<i32>((end - head) / unit);
  append_char_to(out, braces ? '{' : '"');
  bool balanced = true;
  i32 nesting = 0;
  // Appending may run the collector and move the value's buffer: walk by index and refetch the
  // value's addresses after each append.
  const i32 first = static_cast<i32>((head - memory::series_of(value->data2)->offset) / unit);
  for (i32 i = 0; i < count; ++i) {
    const addr_t base = memory::series_of(value->data2)->offset;
    const i32 plain =
        plain_run(base + static_cast<u32>(first + i) * unit, unit, count - i, braces, args.all);
    if (plain > 0) {
      append_part(out, value, first + i, plain);
      // Skips the run just appended; the -1 offsets the loop's own increment.
      i += plain - 1;
      continue;
    }
    const u32 u = unit_of_value(value);
    const addr_t at = memory::series_of(value->data2)->offset + static_cast<u32>(first + i) * u;
    const u32 c = get_char(at, u);
    if (!braces) {
      append_escaped_char(out, c, args.all);
    } else if (c == '{') {
      // The first opening brace with no match before the capped end turns balanced off for the
      // rest of the walk, so in "{a}{b" the first brace stays bare and the second becomes "^{".
      if (balanced && !closing_brace_q(at, base + static_cast<u32>(first + count) * u, u))
        balanced = false;
      if (balanced) ++nesting;
      concatenate_literal(out, balanced ? "{" : "^{");
    } else if (c == '}') {
      // A closing brace is bare only while a bare opening brace is still open, so "a}" molds as
      // "{a^}}".
      if (nesting > 0) {
        --nesting;
        concatenate_literal(out, "}");
      } else {
        concatenate_literal(out, "^}");
      }
    } else if (c == '"') {
      append_char_to(out, c);
    } else if (c == '^') {
      concatenate_literal(out, "^^");
    } else {
      append_escaped_char(out, c, args.all);
    }
  }
  append_char_to(out, braces ? '}' : '"');
  // The budget drops by the codepoints walked plus the two delimiters, not by the width of any
  // escapes.
  return budget - count - 2;
}

}  // namespace zel::string

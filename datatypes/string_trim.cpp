// trim of string!: /all and /with remove a set of codepoints, /lines joins words with single
// spaces, /head and /tail strip one side, and the plain form also strips each line.
#include <string>

#include "datatypes/series_errors.h"
#include "datatypes/series_owner.h"
#include "datatypes/string.h"
#include "datatypes/string_edit.h"
#include "runtime/code_units.h"
#include "runtime/memory.h"
#include "runtime/stack.h"

namespace zel::string_edit {

namespace {

bool unicode_space_q(u32 cp) {
  return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || cp == 0x180E ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}
// Covers every codepoint from 1 to 20h, controls included, plus the Unicode spaces; 0 is not a
// space.
bool edge_space_q(u32 cp) { return (cp >= 1 && cp <= 0x20) || unicode_space_q(cp); }
// Unlike edge_space_q, this excludes line feeds, so lines stay separate.
bool line_space_q(u32 cp) { return cp == ' ' || cp == '\t' || unicode_space_q(cp); }

std::u32string read_from(Cell* s, i32 head) {
  std::u32string out;
  const i32 n = string::abs_length_q(s);
  // A working copy of the codepoints from the head; the buffer is changed only by write_from.
  for (i32 i = head; i < n; ++i) out += static_cast<char32_t>(string::char_at(s, i));
  return out;
}

// Writes the codepoints back from the head (they all fit the unit: they came from it).
void write_from(Cell* s, i32 head, const std::u32string& text) {
  SeriesBuffer* b = memory::series_of(s->data2);
  const u32 unit = memory::unit_of(b);
  u8* base = arena::at(b->offset);
  for (size_t i = 0; i < text.size(); ++i) {
    unicode::write_unit(base + (head + i) * unit, unit, static_cast<u32>(text[i]));
  }
  // Each result of trim is no longer than the text read, so the buffer never grows here.
  b->tail = b->offset + static_cast<u32>((head + text.size()) * unit);
}

std::u32string set_of(Cell* with) {
  // Without /with, the set is tab, line feed, carriage return and space; a type other than those
  // handled below falls back to it too.
  if (!stack::present_q(with)) return U"\t\n\r ";
  const u32 t = type_of(with);
  if (t == TYPE_CHAR || t == TYPE_INTEGER) return std::u32string(1, static_cast<char32_t>(with->data2));
  if (t == TYPE_STRING || t == TYPE_BINARY) {
    string::head_address(with);
    return read_from(with, static_cast<i32>(with->data1));
  }
  return U"\t\n\r ";
}

std::u32string without(const std::u32string& text, const std::u32string& set) {
  std::u32string out;
  for (char32_t c : text) {
    if (set.find(c) == std::u32string::npos) out += c;
  }
  return out;
}

std::u32string joined_lines(const std::u32string& text) {
  std::u32string out;
  bool gap = false;
  for (char32_t c : text) {
    if (edge_space_q(c)) {
      // The gap is only noted after some text, and a space is only added before a later codepoint,
      // so "  a \n b  " becomes "a b".
      gap = !out.empty();
      continue;
    }
    if (gap) out += U' ';
    gap = false;
    out += c;
  }
  return out;
}

// Strips each line's leading line whitespace and the line whitespace before each line feed.
std::u32string stripped_lines(const std::u32string& text) {
  std::u32string out;
  bool line_start = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (line_start && line_space_q(c)) continue;
    line_start = false;
    if (line_space_q(c)) {
      // A run of line whitespace followed by a line feed is dropped whole; otherwise it is kept:
      // "a  \n  b" becomes "a\nb".
      size_t j = i;
      while (j < text.size() && line_space_q(text[j])) ++j;
      if (j < text.size() && text[j] == U'\n') {
        i = j - 1;
        continue;
      }
    }
    out += c;
    if (c == U'\n') line_start = true;
  }
  return out;
}

std::u32string trimmed_edges(const std::u32string& text, bool head, bool tail) {
  size_t first = 0;
  size_t end = text.size();
  const bool both = !head && !tail;
  // The head side is stripped unless only /tail is given, and the tail side unless only /head is
  // given.
  if (!(tail && !head)) {
    while (first < end && edge_space_q(text[first])) ++first;
  }
  bool line_feed = false;
  if (!(head && !tail)) {
    while (end > first && edge_space_q(text[end - 1])) {
      if (text[end - 1] == U'\n') line_feed = true;
      --end;
    }
  }
  std::u32string out = text.substr(first, end - first);
  if (both) {
    out = stripped_lines(out);
    // Plain trim keeps one line feed when the stripped tail held any: "  a \n" becomes "a\n".
    if (line_feed) out += U'\n';
  }
  return out;
}

}  // namespace

Cell* trim(Cell* series, const TrimArgs& args) {
  string::head_address(series);
  // The head is read before the owner's handler runs, and read again after it.
  const i32 at_first = static_cast<i32>(series->data1);
  // the owner's handler may have cut the string below the head
  if (owner::check(series, owner::Event::trim, nullptr, at_first, 0)) string::head_address(series);
  const i32 at = static_cast<i32>(series->data1);
  const std::u32string text = read_from(series, at);
  std::u32string result;
  // /all alone removes the default whitespace set from every position.
  if (args.all || stack::present_q(args.with)) {
    result = without(text, set_of(args.with));
  } else if (args.auto_) {
    series_errors::not_done();
  } else if (args.lines) {
    result = joined_lines(text);
  } else {
    result = trimmed_edges(text, args.head, args.tail);
  }
  // The owner is told after the write, with the head read after its first handler ran.
  write_from(series, at, result);
  owner::check(series, owner::Event::trimmed, nullptr, at, 0);
  return series;
}

}  // namespace zel::string_edit

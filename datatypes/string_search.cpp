// String comparison, find, select and the literal match of PARSE.
#include "datatypes/string_search.h"

#include <cmath>
#include <string>

#include "datatypes/action_entries.h"
#include "datatypes/bitset.h"
#include "datatypes/char.h"
#include "datatypes/constants.h"
#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "datatypes/series.h"
#include "datatypes/series_errors.h"
#include "datatypes/string.h"
#include "datatypes/vector.h"
#include "datatypes/vector_elements.h"
#include "runtime/case_folding.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::string {

namespace {

u32 upper(u32 cp) { return static_cast<u32>(case_::change(static_cast<i32>(cp), true)); }
u32 folded(u32 cp, bool fold) { return fold ? upper(cp) : cp; }

// Vectors of 8-byte elements share this search, so positions go through the series routines,
// which know every unit.
i32 head_of(Cell* s) {
  series::clamp_head(s);
  // A head left negative after clamping is read as 0.
  return static_cast<i32>(s->data1) < 0 ? 0 : static_cast<i32>(s->data1);
}

bool number_series_q(u32 t) { return t == TYPE_BINARY || t == TYPE_VECTOR; }

// The pattern a find looks for: one codepoint, a member of a bitset, one number of a binary or
// a vector, or a text (a string cell on the stack).
enum class Kind { codepoint, member, number, text };

// For codepoint patterns cp is already folded when fold is set, and length is 1 for every kind
// except text.
struct Pattern {
  Kind kind;
  u32 cp;
  Cell* text;  // the head-based text, or the bitset
  i32 length;
  double number;
};

bool single_q(const Pattern& p) { return p.kind != Kind::text; }

Pattern pattern_of(Cell* series, Cell* value, bool fold) {
  const u32 t = type_of(value);
  if (t == TYPE_CHAR) return Pattern{Kind::codepoint, folded(value->data2, fold), nullptr, 1, 0};
  if (t == TYPE_BITSET) return Pattern{Kind::member, 0, value, 1, 0};
  if ((t == TYPE_INTEGER || t == TYPE_FLOAT) && number_series_q(type_of(series))) {
    // An integer's data2 is read as a signed 32-bit value before widening to double.
    const double n = t == TYPE_INTEGER ? static_cast<i32>(value->data2) : float_::get(value);
    return Pattern{Kind::number, 0, nullptr, 1, n};
  }
  Cell* text = nullptr;
  // Every text case leaves cells on the stack; find_in pops back to the depth it saved before
  // building the pattern.
  if (any_string_q(t)) {
    text = stack::push(value);
  } else if (t == TYPE_WORD || t == TYPE_SET_WORD || t == TYPE_LIT_WORD || t == TYPE_GET_WORD ||
             t == TYPE_REFINEMENT || t == TYPE_ISSUE) {
    i32 n = 0;
    const char* name = symbol_table::name(static_cast<i32>(value->data2), &n);
    const std::string copy(name, static_cast<size_t>(n));
    text = load_utf8(reinterpret_cast<const u8*>(copy.data()), n);
  } else if (t == TYPE_BINARY) {
    // A binary pattern is accepted only when searching a binary.
    if (type_of(series) != TYPE_BINARY) series_errors::invalid_arg(value);
    text = stack::push(value);
  } else {
    text = stack::alloc_slot();
    make_at(text, 16);
    // Any other value is searched for as its formed text, with no budget limit.
    actions::form(value, text, nullptr, INT32_MAX);
  }
  // An empty text has length 0, and search then finds nothing.
  const i32 length = length_from_head(text);
  return Pattern{Kind::text, 0, text, length, 0};
}

// The element at a position of a binary or a vector, as a number.
double number_at(Cell* series, i32 at) {
  if (type_of(series) == TYPE_BINARY) return char_at(series, at);
  const addr_t element = vector::detail::element_at(series, at);
  const i32 width = vector::detail::width_of(series);
  return vector::detail::float_type_q(series->data3)
             ? vector::detail::read_float(element, width)
             : static_cast<double>(vector::detail::read_element(element, width, series->data3));
}

// Whether the unit at a position stands for the codepoint: a vector's element (of any width,
// floats included) is compared as a number, a string's codepoint after folding.
bool unit_is_q(Cell* series, i32 at, u32 cp, bool fold) {
  // Vectors are never folded: an element of 65 or 65.0 matches the codepoint 65.
  if (type_of(series) == TYPE_VECTOR) return number_at(series, at) == static_cast<double>(cp);
  return folded(char_at(series, at), fold) == cp;
}

bool member_at_q(Cell* series, i32 at, const Cell* bits) {
  if (type_of(series) != TYPE_VECTOR) return bitset::member_q(bits, char_at(series, at));
  const double n = number_at(series, at);
  // Only whole numbers below 2^32 in magnitude are looked up, so 3.5 or 5e9 never match.
  return n == std::floor(n) && std::fabs(n) < 4294967296.0 &&
         bitset::member_q(bits, static_cast<i64>(n));
}

bool single_at_q(Cell* series, i32 at, const Pattern& p, bool fold) {
  switch (p.kind) {
    case Kind::codepoint: return unit_is_q(series, at, p.cp, fold);
    case Kind::member: return member_at_q(series, at, p.text);
    default: return number_at(series, at) == p.number;
  }
}

bool text_at_q(Cell* series, i32 at, const Pattern& p, bool fold) {
  const i32 from = head_of(p.text);
  for (i32 k = 0; k < p.length; ++k) {
    // The pattern's codepoints are folded too; search has already checked that at + length stays
    // within the window.
    if (!unit_is_q(series, at + k, folded(char_at(p.text, from + k), fold), fold)) return false;
  }
  return true;
}

// The first codepoint of the match, or -1. Candidates lie on the grid of `step` through `anchor`.
i32 search(Cell* series, const Pattern& p, bool fold, i32 step, i32 anchor, i32 low, i32 high,
           bool backward, bool match) {
  const i32 n = p.length;
  // An empty pattern, or a window shorter than it, answers -1 at once.
  if (n == 0 || high - low < n) return -1;
  // Forward candidates start at low, which find_in sets to the head, so with step 2, low 0, high 6
  // and length 2 the candidates are 0, 2 and 4.
  i32 at = backward ? series::grid_at_or_before(high - n, anchor, step) : low;
  while (at >= low && at + n <= high) {
    const bool hit =
        single_q(p) ? single_at_q(series, at, p, fold) : text_at_q(series, at, p, fold);
    if (hit) return at;
    // With match only the first candidate is tested.
    if (match) break;
    at += backward ? -step : step;
  }
  return -1;
}

struct Found {
  i32 at;
  i32 length;
};

Found find_in(Cell* series, Cell* value, const FindArgs& args) {
  const Found nothing{-1, 0};
  if (args.any || stack::present_q(args.with)) series_errors::not_done();
  Cell* skip = args.skip;
  Cell* part = args.part;
  const bool reverse = args.reverse;
  i32 step = 1;
  if (stack::present_q(skip)) {
    if (type_of(skip) != TYPE_INTEGER) series_errors::invalid_refine_arg("skip", skip);
    step = static_cast<i32>(skip->data2);
    // skip must be an integer of at least 1.
    if (step < 1) series_errors::out_of_range(skip);
  }
  const i32 total = series::abs_length_q(series);
  const i32 head = head_of(series);
  // An empty series, or a forward search whose head is at or past the tail, finds nothing.
  if (total == 0 || (head >= total && !reverse)) return nothing;
  const i32 length = total - head;
  // A reverse search looks before the head, a forward one from it; part then shrinks that span but
  // never grows it.
  i32 count = reverse ? head : length;
  if (stack::present_q(part)) {
    count = series::part_count(series, part);
    if (count < 1) return nothing;
    if (count > (reverse ? head : length)) count = reverse ? head : length;
  }
  // Folding applies only to string types, and neither /case nor /same turns it off.
  const bool fold = any_string_q(type_of(series)) && !args.case_ && !args.same;
  const i32 depth = stack::size();
  const Pattern p = pattern_of(series, value, fold);
  i32 at;
  if (reverse) {
    // A reverse search with match answers -1; otherwise the window is [head - count, head),
    // searched backward.
    at = args.match ? -1 : search(series, p, fold, step, head, head - count, head, true, false);
  } else {
    // /last searches the forward window from its far end.
    at = search(series, p, fold, step, head, head, head + count, args.last, args.match);
  }
  stack::pop(stack::size() - depth);
  return Found{at, p.length};
}

}  // namespace

i32 do_compare(Cell* s1, Cell* s2, i32 op, bool match) {
  const bool same = s1->data2 == s2->data2 && s1->data1 == s2->data1;
  // Op 9 answers 0 only for the same buffer at the same head, whatever the text.
  if (op == 9) return same ? 0 : -1;
  if (same && (op <= 2 || op == 12)) return 0;
  const i32 h1 = head_of(s1);
  const i32 h2 = head_of(s2);
  const i32 len1 = abs_length_q(s1) - h1;
  i32 len2 = abs_length_q(s2) - h2;
  if (match) {
    // A prefix test with an empty value2 succeeds, except under op 12, which answers 1.
    if (len2 == 0) return op == 12 ? 1 : 0;
    if (len2 > len1) return 1;
  } else if (len1 != len2) {
    // For ops up to 2 and op 12, texts of different lengths are unequal without looking at them.
    if (op <= 2 || op == 12) return 1;
    if (len2 == 0) return 1;
  } else if (len1 == 0) {
    return 0;
  }
  // Here value1 is empty and value2 is not, so value1 sorts first.
  if (len1 == 0) return -1;
  const i32 n = len2 > len1 ? len1 : len2;
  // Ops 2 and 8 compare codepoints exactly; all other ops fold to upper case, so "abc" against
  // "ABD" under op 0 answers -1.
  const bool fold = op != 2 && op != 8;
  for (i32 i = 0; i < n; ++i) {
    const u32 a = folded(char_at(s1, h1 + i), fold);
    const u32 b = folded(char_at(s2, h2 + i), fold);
    if (a != b) return a < b ? -1 : 1;
  }
  if (match) return 0;
  // With equal leading codepoints the shorter sorts first: "ab" against "abc" under op 3 answers
  // -1.
  return len1 == len2 ? 0 : (len1 < len2 ? -1 : 1);
}

i32 compare(Cell* value1, Cell* value2, i32 op) {
  if (type_of(value1) != type_of(value2)) {
    // Different types answer -2 unless value2 is a string type and the op is 0 or 1.
    if (!any_string_q(type_of(value2)) || (op != 0 && op != 1)) return -2;
  }
  return do_compare(value1, value2, op, false);
}

Cell* find(Cell* series, Cell* value, const FindArgs& args) {
  const Found f = find_in(series, value, args);
  Cell* result = stack::push(series);
  if (f.at < 0) return cell::set_type(result, TYPE_NONE);
  // /tail moves past the match: finding "bc" in "abcd" sets the head to 1 + 2 = 3.
  result->data1 = static_cast<u32>(args.tail ? f.at + f.length : f.at);
  return result;
}

Cell* select(Cell* series, Cell* value, const FindArgs& args) {
  FindArgs without_match = args;
  without_match.match = false;
  const Found f = find_in(series, value, without_match);
  // The value just after the match; selecting "=" in "a=b" gives index 2, so #"b"; none when
  // nothing follows.
  const i32 at = f.at + f.length;
  if (f.at < 0 || at >= series::abs_length_q(series)) return stack::push(&constants::none_value);
  if (type_of(series) == TYPE_BINARY) return integer::push(static_cast<i32>(char_at(series, at)));
  if (type_of(series) == TYPE_VECTOR) {
    return vector::get_value(vector::detail::element_at(series, at),
                             vector::detail::width_of(series), series->data3);
  }
  return char_::push(char_at(series, at));
}

bool tag_at_q(Cell* series, Cell* tag) {
  const i32 head = head_of(series);
  const i32 n = length_from_head(tag);
  // The string needs the tag's length plus 2 units from the head: for tag "b", "<" at head and ">"
  // at head + 2.
  if (abs_length_q(series) - head < n + 2) return false;
  return char_at(series, head) == '<' && char_at(series, head + n + 1) == '>';
}

bool match_at_q(Cell* series, Cell* value, i32 mode) {
  const u32 t = type_of(value);
  if (t == TYPE_TAG) {
    if (!tag_at_q(series, value)) return false;
    Cell inner = *series;
    // The inner text starts past the "<"; since ">" was already found right after it, the prefix
    // test also matches it exactly.
    inner.data1 = static_cast<u32>(head_of(series) + 1);
    return do_compare(&inner, value, mode, true) == 0;
  }
  if (any_string_q(t)) return do_compare(series, value, mode, true) == 0;
  if (t == TYPE_CHAR) {
    // A char never matches at the tail.
    if (at_tail_q(series)) return false;
    const bool fold = mode != 2;
    return folded(char_at(series, head_of(series)), fold) == folded(value->data2, fold);
  }
  return false;
}

}  // namespace zel::string

// append, insert, change, swap and take of string!.
#include "datatypes/string_edit.h"

#include <cstring>
#include <string>
#include <string_view>

#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/char.h"
#include "datatypes/constants.h"
#include "datatypes/integer.h"
#include "datatypes/series.h"
#include "datatypes/series_edit.h"
#include "datatypes/series_errors.h"
#include "datatypes/series_owner.h"
#include "datatypes/string.h"
#include "datatypes/string_search.h"
#include "datatypes/vector.h"
#include "datatypes/vector_elements.h"
#include "runtime/code_units.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/string_widening.h"

namespace zel::string_edit {

namespace {

using owner::Event;

struct Text {
  std::u32string codepoints;
  u32 unit;  // the unit the text needs in the target
};

u32 unit_of(const Cell* s) { return memory::unit_of(memory::series_of(s->data2)); }

u32 unit_for(u32 cp, u32 limit1) { return cp > 0xFFFF ? 4 : (cp > limit1 ? 2 : 1); }

// Texts are staged as codepoints (4 bytes each), which must stay within a series' limit too:
// a text past it raises no-memory before its codepoints are copied.
constexpr u64 kMaxCodepoints = static_cast<u64>(memory::kMaxSeriesBytes) / 4;

void check_staged(u64 codepoints) {
  if (codepoints > kMaxCodepoints) series_errors::no_memory();
}

void append_from(std::u32string& out, Cell* s, i32 limit) {
  const i32 head = static_cast<i32>(s->data1);
  i32 n = string::length_from_head(s);
  if (limit >= 0 && limit < n) n = limit;
  check_staged(out.size() + static_cast<u64>(n));
  for (i32 i = 0; i < n; ++i) out += static_cast<char32_t>(string::char_at(s, head + i));
}

// The form of a value as codepoints; a char or an integer is formed without a string.
void append_form(std::u32string& out, Cell* value) {
  if (type_of(value) == TYPE_CHAR) {
    check_staged(out.size() + 1);
    out += static_cast<char32_t>(value->data2);
    return;
  }
  if (type_of(value) == TYPE_INTEGER) {
    const char* digits = integer::form_c(integer::get(value));
    check_staged(out.size() + std::strlen(digits));
    for (const char* p = digits; *p != 0; ++p) out += static_cast<char32_t>(*p);
    return;
  }
  Cell* v = stack::push(value);
  Cell* text = stack::alloc_slot();
  string::make_at(text, 16);
  actions::form(v, text, nullptr, INT32_MAX);
  append_from(out, text, -1);
  stack::pop(2);
}

// The text of a value that is inserted `copies` times; the part of its size known beforehand
// (its strings' lengths) is checked against the limit before anything is copied.
Text text_of(Cell* value, i32 part, bool only, u64 copies) {
  Text t{{}, 1};
  const u32 type = type_of(value);
  if (type == TYPE_CHAR) {
    t.codepoints += static_cast<char32_t>(value->data2);
    t.unit = unit_for(value->data2, 0x7F);
    if (part == 0) t.codepoints.clear();
    return t;
  }
  if (string::any_string_q(type)) {
    string::head_address(value);
    const i32 n = string::length_from_head(value);
    check_staged(static_cast<u64>(part >= 0 && part < n ? part : n) * copies);
    t.unit = unit_of(value);
    if (type == TYPE_TAG) {
      t.codepoints += U'<';
      append_from(t.codepoints, value, -1);
      t.codepoints += U'>';
      if (part >= 0 && static_cast<size_t>(part) < t.codepoints.size()) t.codepoints.resize(part);
    } else {
      append_from(t.codepoints, value, part);
    }
    return t;
  }
  if (block::any_block_q(type) && type != TYPE_PATH && type != TYPE_LIT_PATH &&
      type != TYPE_SET_PATH && type != TYPE_GET_PATH) {
    series::clamp_head(value);
    const i32 head = series::head_index(value);
    i32 n = series::abs_length_q(value) - head;
    if (part >= 0 && !only && part < n) n = part;
    u64 strings = 0;  // the texts' length known before any is copied
    for (i32 i = 0; i < n; ++i) {
      Cell* v = block::abs_cell_at(value, head + i);
      if (string::any_string_q(type_of(v)))
        strings += static_cast<u64>(string::length_from_head(v));
    }
    check_staged(strings * copies);
    for (i32 i = 0; i < n; ++i) append_form(t.codepoints, block::abs_cell_at(value, head + i));
    if (only && part >= 0 && static_cast<size_t>(part) < t.codepoints.size()) {
      t.codepoints.resize(part);
    }
  } else {
    append_form(t.codepoints, value);
  }
  for (char32_t cp : t.codepoints) {
    const u32 u = unit_for(cp, 0x7F);
    if (u > t.unit) t.unit = u;
  }
  return t;
}

u64 copies_of(i32 dup) { return static_cast<u64>(dup < 1 ? 1 : dup); }

std::u32string repeated(std::u32string s, i32 dup) {
  if (copies_of(dup) == 1) return s;
  const u64 total = static_cast<u64>(s.size()) * copies_of(dup);
  check_staged(total);
  std::u32string out;
  out.reserve(total);
  for (u64 k = 0; k < copies_of(dup); ++k) out += s;
  return out;
}

// The text an insert writes. A char or an integer inserted once, the common case of building a
// string piece by piece, is staged in place without a form string or a heap copy.
struct Staged {
  char32_t few[12];
  std::u32string many;
  std::u32string_view text;
  u32 unit = 1;
};

void stage(Staged& s, Cell* value, const InsertArgs& args) {
  const u32 type = type_of(value);
  if (copies_of(args.dup) == 1 && args.part < 0 && (type == TYPE_CHAR || type == TYPE_INTEGER)) {
    if (type == TYPE_CHAR) {
      s.few[0] = static_cast<char32_t>(value->data2);
      s.unit = unit_for(value->data2, 0x7F);
      s.text = std::u32string_view(s.few, 1);
      return;
    }
    size_t n = 0;
    for (const char* p = integer::form_c(integer::get(value)); *p != 0; ++p) s.few[n++] = *p;
    s.text = std::u32string_view(s.few, n);
    return;
  }
  Text t = text_of(value, args.part, args.only, copies_of(args.dup));
  s.many = repeated(std::move(t.codepoints), args.dup);
  s.unit = t.unit;
  s.text = s.many;
}

// An append of a char or an integer to a string that no owner watches and that has room for it:
// its codepoints are written at the tail in place. Anything else takes the general path.
bool append_in_place(Cell* series, const Cell* value, const InsertArgs& args) {
  const u32 type = type_of(value);
  if (!args.append || copies_of(args.dup) != 1 || args.part >= 0 ||
      (type != TYPE_CHAR && type != TYPE_INTEGER)) {
    return false;
  }
  const addr_t b = memory::buffer_of(series->data2);
  SeriesBuffer* s = memory::buffer(b);
  const u32 u = memory::unit_of(s);
  if ((s->flags & series_flag::owned) != 0 || (u != 1 && u != 2 && u != 4)) return false;
  const u32 cp = value->data2;
  const std::string_view text =
      type == TYPE_INTEGER ? integer::digits(integer::get(value)) : std::string_view();
  const char* digits = type == TYPE_INTEGER ? text.data() : nullptr;
  const u32 n = digits ? static_cast<u32>(text.size()) : 1;
  if ((!digits && unit_for(cp, 0x7F) > u) || s->tail + n * u > memory::data_end(b)) return false;
  u8* at = arena::at(s->tail);
  if (!digits) {
    unicode::write_unit(at, u, cp);
  } else if (u == 1) {
    std::memcpy(at, digits, n);
  } else {
    for (u32 i = 0; i < n; ++i) unicode::write_unit(at + i * u, u, static_cast<u8>(digits[i]));
  }
  s->tail += n * u;
  series->data1 = 0;
  return true;
}

// Replaces `replaced` codepoints at index `at` by the text, widening and growing the buffer.
void splice(Cell* series, i32 at, i32 replaced, std::u32string_view text, u32 unit, bool twice) {
  if (unit > unit_of(series)) unicode::widen_to(memory::buffer_of(series->data2), unit);
  const u32 u = unit_of(series);
  const i32 length = string::abs_length_q(series);
  const u64 bytes = (static_cast<u64>(length) - replaced + text.size()) * u;
  if (bytes > 0x7FFFFFF0) series_errors::no_memory();
  series_edit::reserve(series, bytes, twice);
  SeriesBuffer* b = memory::series_of(series->data2);
  u8* base = arena::at(b->offset);
  const size_t after = static_cast<size_t>(length - at - replaced) * u;
  if (after > 0) {
    std::memmove(base + (at + text.size()) * u, base + static_cast<size_t>(at + replaced) * u,
                 after);
  }
  if (u == 1) {
    for (size_t i = 0; i < text.size(); ++i) base[at + i] = static_cast<u8>(text[i]);
  } else {
    for (size_t i = 0; i < text.size(); ++i) {
      unicode::write_unit(base + (at + i) * u, u, static_cast<u32>(text[i]));
    }
  }
  b->tail = b->offset + static_cast<u32>(bytes);
}

}  // namespace

namespace {

// Where an insert goes: the tail for append or a head at or past it, else the head.
i32 insert_point(Cell* series, bool append) {
  string::head_address(series);
  const i32 length = string::abs_length_q(series);
  const i32 head = static_cast<i32>(series->data1);
  return append || head >= length ? length : head;
}

// How many codepoints a change replaces from the head: part, else as many as it writes.
i32 replaced_count(Cell* series, i32 part, size_t written) {
  string::head_address(series);
  const i32 remaining = string::abs_length_q(series) - static_cast<i32>(series->data1);
  const i64 wanted = part >= 0 ? part : static_cast<i64>(written);
  return static_cast<i32>(wanted < remaining ? wanted : remaining);
}

}  // namespace

// The text is taken before the owner hears of the change; the place is read again after, as
// the owner's handler may have changed the string.
Cell* insert(Cell* series, Cell* value, const InsertArgs& args) {
  if (append_in_place(series, value, args)) return series;
  const bool append = args.append;
  string::head_address(series);
  Staged staged;
  stage(staged, value, args);
  const std::u32string_view text = staged.text;
  i32 at = insert_point(series, append);
  const bool twice = at == string::abs_length_q(series);  // at the tail: room to grow into
  const i32 size = static_cast<i32>(text.size());
  if (owner::check(series, append ? Event::append : Event::insert, value, at, size)) {
    at = insert_point(series, append);
  }
  splice(series, at, 0, text, staged.unit, twice);
  owner::check(series, append ? Event::appended : Event::inserted, value, at, size);
  series->data1 = append ? 0 : static_cast<u32>(at + size);
  return series;
}

Cell* change(Cell* series, Cell* value, const InsertArgs& args) {
  string::head_address(series);
  const Text t = text_of(value, -1, args.only, copies_of(args.dup));
  const std::u32string text = repeated(std::move(t.codepoints), args.dup);
  i32 replaced = replaced_count(series, args.part, text.size());
  if (owner::check(series, Event::change, nullptr, static_cast<i32>(series->data1), replaced)) {
    replaced = replaced_count(series, args.part, text.size());
  }
  const i32 head = static_cast<i32>(series->data1);
  splice(series, head, replaced, text, t.unit, false);
  owner::check(series, Event::changed, nullptr, head, static_cast<i32>(text.size()));
  series->data1 = static_cast<u32>(head + static_cast<i32>(text.size()));
  return series;
}

Cell* swap(Cell* series1, Cell* series2) {
  if (!string::any_string_q(type_of(series2)) && type_of(series2) != TYPE_BINARY) {
    series_errors::invalid_arg(series2);
  }
  if (string::at_tail_q(series1) || string::at_tail_q(series2)) return series1;
  const i32 h1 = static_cast<i32>(series1->data1);
  const i32 h2 = static_cast<i32>(series2->data1);
  const bool told1 = owner::check(series1, Event::swap, nullptr, h1, 1);
  const bool told2 = owner::check(series2, Event::swap, nullptr, h2, 1);
  // the owners' handlers may have changed the strings, or cut one below its head
  if ((told1 || told2) && (string::at_tail_q(series1) || string::at_tail_q(series2))) {
    return series1;
  }
  const u32 cp1 = string::char_at(series1, h1);
  const u32 cp2 = string::char_at(series2, h2);
  string::poke_char(memory::buffer_of(series1->data2), string::head_address(series1), cp2);
  string::poke_char(memory::buffer_of(series2->data2), string::head_address(series2), cp1);
  owner::check(series1, Event::swaped, nullptr, h1, 1);
  owner::check(series2, Event::swaped, nullptr, h2, 1);
  return series1;
}

Cell* take(Cell* series, Cell* part, bool, bool last) {
  Cell* result = stack::alloc_slot();
  result->header = TYPE_UNSET;
  const series_edit::Taken taken = series_edit::take(series, part, last, result);
  if (taken.none) return cell::set_type(result, TYPE_NONE);
  if (taken.whole && taken.count == 1) {
    if (type_of(series) == TYPE_VECTOR) {
      const Cell element = *vector::get_value(vector::detail::element_at(result, 0),
                                              vector::detail::width_of(result), series->data3);
      stack::pop(1);
      *result = element;
      return result;
    }
    const u32 cp = string::char_at(result, 0);
    if (type_of(series) == TYPE_BINARY) return integer::make_at(result, static_cast<i32>(cp));
    *result = Cell{TYPE_CHAR, 0, cp, 0};
  }
  return result;
}

}  // namespace zel::string_edit

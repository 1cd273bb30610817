// url! values: percent coding of string values, make and to from blocks, mold, path steps and
// the registration.
#include "datatypes/url.h"

#include <string>

#include "datatypes/block.h"
#include "datatypes/percent_coding.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"

#include "datatypes/action_entries.h"
#include "datatypes/string.h"
#include "datatypes/string_make.h"
#include "datatypes/string_utf8.h"
#include "datatypes/url_io.h"
#include "datatypes/url_port.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/stack.h"

namespace zel::url {

namespace {

// Returns the value's text as UTF-8 bytes.
std::string utf8_of(Cell* s) { return string_utf8::of(s); }

// Returns a byte view over the string's storage, which is usable only while s lives.
ByteView view(const std::string& s) {
  return ByteView(reinterpret_cast<const u8*>(s.data()), s.size());
}

// Forms value onto the end of out with no length limit, using a copy pushed on the stack and
// popped afterwards.
void append_form(Cell* out, Cell* value) {
  Cell* v = stack::push(value);
  actions::form(v, out, nullptr, INT32_MAX);
  stack::pop(1);
}

// The block-like specs that make and to turn into a URL: block!, paren! and hash!.
bool block_spec_q(const Cell* spec) {
  const u32 t = type_of(spec);
  return t == TYPE_BLOCK || t == TYPE_PAREN || t == TYPE_HASH;
}

Cell* from_block(Cell* cell, Cell* spec) {
  series::clamp_head(spec);
  const i32 head = series::head_index(spec);
  const i32 n = series::abs_length_q(spec) - head;
  if (n == 0) {
    const Cell type = datatype::value(TYPE_URL);
    const Cell s = *spec;
    fire(ErrorCategory::script, script_error::bad_to_arg, &type, &s);
  }
  Cell* out = stack::alloc_slot();
  // Creates a string with unit 1 and capacity 16, retyped to url! before any text is added.
  string::make_at_unit(out, 16, 1);
  cell::set_type(out, TYPE_URL);
  append_form(out, block::abs_cell_at(spec, head));
  string::concatenate_literal(out, "://");
  if (n > 1) append_form(out, block::abs_cell_at(spec, head + 1));
  i32 next = head + 2;
  if (n > 2 && type_of(block::abs_cell_at(spec, next)) == TYPE_INTEGER) {
    string::append_char_to(out, ':');
    append_form(out, block::abs_cell_at(spec, next));
    ++next;
  }
  const i32 end = head + n;
  // The slash after the host or port is written only when path items remain.
  if (next < end) string::append_char_to(out, '/');
  for (i32 i = next; i < end; ++i) {
    append_form(out, block::abs_cell_at(spec, i));
    if (i + 1 < end) {
      string::append_char_to(out,
                             type_of(block::abs_cell_at(spec, i + 1)) == TYPE_ISSUE ? '#' : '/');
    }
  }
  *cell = *out;
  // The finished cell is copied into cell before the scratch slot is popped.
  stack::pop(1);
  return cell;
}

}  // namespace

Cell* push(const Cell* value) { return stack::push(value); }

void decode(Cell* source, Cell* target) {
  // Decodes the source's UTF-8 text and appends each decoded codepoint to target.
  const std::u32string text = zel::url::decode(view(utf8_of(source)));
  for (char32_t cp : text) string::append_char_to(target, static_cast<u32>(cp));
}

void encode(Cell* source, Cell* target, i32 mode) {
  // Mode 254 selects the component set; any other mode selects the URL set.
  const PercentSet set = mode == 254 ? PercentSet::component : PercentSet::url;
  const std::string text = zel::url::encode(view(utf8_of(source)), set);
  string::concatenate_literal_part(target, text.data(), static_cast<i32>(text.size()));
}

// Only url! targets are built from blocks; everything else follows string!'s make, and to below
// does the same with string!'s to.
Cell* make(Cell* cell, Cell* spec, i32 type) {
  if (type == TYPE_URL && block_spec_q(spec)) return from_block(cell, spec);
  return string::make(cell, spec, type);
}

Cell* to(Cell* cell, Cell* spec, i32 type) {
  if (type == TYPE_URL && block_spec_q(spec)) return from_block(cell, spec);
  return string::to(cell, spec, type);
}

// Percent-encodes each UTF-8 byte of the value with the URL set. The budget limits output only
// when /part is present, and it is checked before each byte. So an escape that starts just under
// the limit is still written whole, and the returned remainder can fall below zero.
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  const std::string bytes = utf8_of(value);
  const bool limited = stack::present_q(args.part);
  i32 written = 0;
  for (unsigned char byte : bytes) {
    if (limited && written >= budget) break;
    const PercentEscape e = encode_char(PercentSet::url, byte);
    string::concatenate_literal_part(out, e.chars.data(), e.length);
    written += e.length;
  }
  return budget - written;
}

// A set-path raises bad-path-set with the whole path when one is given, else with the parent. A
// read builds a new string in the parent's unit, joining the formed element with exactly one
// slash: "u" with "b" gives "u/b", and "u/" with "/b" also gives "u/b".
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args) {
  if (value != nullptr) {
    const Cell p = args.path ? *args.path : *parent;
    const Cell e = *element;
    fire(ErrorCategory::script, script_error::bad_path_set, &p, &e);
  }
  const u32 unit = memory::unit_of(memory::series_of(parent->data2));
  Cell* result = stack::alloc_slot();
  // Reserves 16 extra units beyond the parent's length for the slash and the step.
  string::make_at_unit(result, string::length_from_head(parent) + 16, unit);
  Cell* step = stack::alloc_slot();
  string::make_at_unit(step, 16, 1);
  append_form(step, element);
  const i32 length = string::length_from_head(parent);
  // Adds data1 to the length so that char_at reads the last character counted from the parent's
  // data1.
  const bool parent_slash = length > 0 && string::char_at(parent, static_cast<i32>(parent->data1) +
                                                                       length - 1) == '/';
  const bool step_slash = string::length_from_head(step) > 0 && string::char_at(step, 0) == '/';
  string::concatenate(result, parent, -1, 0, true, 0);
  if (!parent_slash && !step_slash) string::append_char_to(result, '/');
  // Moving the step's data1 to 1 drops its leading slash, so the two slashes do not double.
  if (parent_slash && step_slash) step->data1 = 1;
  string::concatenate(result, step, -1, 0, true, 0);
  // The result takes the parent's own type.
  cell::set_type(result, type_of(parent));
  // Only the step slot, allocated last, is popped; the result stays on the stack as the return
  // value.
  stack::pop(1);
  return result;
}

void init() {
  using datatype::absent;
  // Registers url! under string!, inheriting every slot not listed. The slots marked absent are
  // not available on url!, while open, read and write go to the port and HTTP code.
  datatype::register_(
      TYPE_URL, TYPE_STRING, "url!",
      datatype::entries({{Slot::make, &make}, {Slot::to, &to}, {Slot::mold, &mold},
                         {Slot::eval_path, &eval_path}, {Slot::random, absent},
                         {Slot::sort, absent}, {Slot::trim, absent}, {Slot::put, absent},
                         {Slot::delete_, absent}, {Slot::query, absent}, {Slot::rename, absent},
                         {Slot::create, absent}, {Slot::close, absent}, {Slot::update, absent},
                         {Slot::open_q, absent}, {Slot::open, &url_port::open},
                         {Slot::read, &url_io::read}, {Slot::write, &url_io::write},
                         {Slot::absolute, absent}, {Slot::add, absent},
                         {Slot::divide, absent}, {Slot::multiply, absent}, {Slot::negate, absent},
                         {Slot::power, absent}, {Slot::remainder, absent}, {Slot::round, absent},
                         {Slot::subtract, absent}, {Slot::even_q, absent}, {Slot::odd_q, absent},
                         {Slot::and_tilde, absent}, {Slot::complement, absent},
                         {Slot::or_tilde, absent}, {Slot::xor_tilde, absent}},
                        datatype::inherit));
}

}  // namespace zel::url

// event! fields: reading them by path or pick, and setting `type` by path. Backend events read
// their delivery record, script events their block of four values; the type and the flag
// fields read the cell alone, the same way for both kinds.
#include <cstring>

#include "datatypes/block.h"
#include "datatypes/char.h"
#include "datatypes/constants.h"
#include "datatypes/event.h"
#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "datatypes/pair.h"
#include "datatypes/point_float.h"
#include "datatypes/word.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/well_known_words.h"

namespace zel::event {

namespace {

using words::Symbol;

// Field numbers start at 1 so that 0 can mean "no field" from field_of_word; AWAY_Q to SHIFT_Q are
// consecutive, which push_field relies on when it indexes kLogicBits by field - AWAY_Q.
enum Field : i32 {
  TYPE = 1, FACE, WINDOW, OFFSET, KEY, PICKED, FLAGS, AWAY_Q, DOWN_Q, MID_DOWN_Q, ALT_DOWN_Q,
  AUX_DOWN_Q, CTRL_Q, SHIFT_Q, ORIENTATION
};

// Entry i holds the symbol of field i + 1, in enum order, so field_of_word answers a match's
// position plus one.
constexpr Symbol kFieldSymbols[kFieldCount] = {
    Symbol::type,       Symbol::face,       Symbol::window,     Symbol::offset,
    Symbol::key,        Symbol::picked,     Symbol::flags,      Symbol::away_q,
    Symbol::down_q,     Symbol::mid_down_q, Symbol::alt_down_q, Symbol::aux_down_q,
    Symbol::ctrl_q,     Symbol::shift_q,    Symbol::orientation};

// The bits of the logic fields away? to shift?, in field order.
constexpr u32 kLogicBits[] = {0x04000000, 0x02000000, 0x01000000, 0x00800000,
                              0x00400000, 0x10000000, 0x20000000};

// The special keys of backend events, codes -20 to -42 (-30 names nothing).
constexpr const char* kSpecialKeys[] = {
    "up",  "down", "right", "left", "end", "home", "insert", "delete", "page-up",
    "page-down", nullptr, "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11",
    "F12"};

// kScriptFlag in the header tells a script event from a backend one; push_field picks the reader
// for FACE to PICKED by it.
bool script_q(const Cell* e) { return (e->header & kScriptFlag) != 0; }

// Interns the name and pushes a word of that symbol; type names and special key names are pushed
// this way.
Cell* push_word(const char* name) {
  const i32 symbol = symbol_table::make(name, static_cast<i32>(std::strlen(name)));
  return word::push_symbol(symbol);
}

// Value i (0 face, 1 window, 2 offset, 3 picked) of a script event's block, or null.
const Cell* script_value(const Cell* e, i32 i) {
  // data2 holds the node of the values block, and 0 means there is none, so each field falls back
  // to its default.
  if (e->data2 == 0) return nullptr;
  // A temporary block cell over that node with head 0, so abs_cell_at counts from the block's
  // first value.
  const Cell values{TYPE_BLOCK, 0, e->data2, 0};
  return block::abs_cell_at(&values, i);
}

// Missing values have per-field defaults: face and window give none, offset the pair 0x0, picked
// the integer 0.
Cell* push_script_field(const Cell* e, i32 field) {
  const Cell* v = nullptr;
  switch (field) {
    case FACE: v = script_value(e, 0); break;
    case WINDOW: v = script_value(e, 1); break;
    case OFFSET:
      v = script_value(e, 2);
      return v ? stack::push(v) : pair::push(0, 0);
    case PICKED:
      v = script_value(e, 3);
      return v ? stack::push(v) : integer::push(0);
    // The key is not in the block: it is the code point in data3 under kKeyMask, and code point 0
    // means no key.
    default: {  // KEY
      const u32 cp = e->data3 & kKeyMask;
      return cp == 0 ? stack::push(&constants::none_value) : char_::push(cp);
    }
  }
  return stack::push(v ? v : &constants::none_value);
}

Cell* push_special_key(i32 code) {
  // Code -20 maps to index 0 and -42 to 22; for example -31 gives index 11, "F1". Codes above -20
  // give a negative index and codes below -42 run past the end; both, and -30, push none.
  const i32 i = -20 - code;
  if (i < 0 || i >= static_cast<i32>(std::size(kSpecialKeys)) || kSpecialKeys[i] == nullptr) {
    return stack::push(&constants::none_value);
  }
  return push_word(kSpecialKeys[i]);
}

Cell* push_backend_field(const Cell* e, i32 field) {
  // The delivery record is found from data2. When there is none, each field gives the same default
  // as a script event without values.
  const Delivery* d = find_delivery(e->data2);
  switch (field) {
    case FACE: return stack::push(d ? &d->face : &constants::none_value);
    case WINDOW: return stack::push(&constants::none_value);
    case OFFSET:
      return d ? pair::push(point_float::truncate(d->x), point_float::truncate(d->y))
               : pair::push(0, 0);
    case PICKED:
      if (d == nullptr) return integer::push(0);
      // Wheel events answer their delta as a float!; other events answer the integer value.
      return static_cast<i32>(e->data1) == kWheel ? float_::push(d->delta)
                                                  : integer::push(d->value);
    default:  // KEY
      if (d == nullptr) return stack::push(&constants::none_value);
      // With kSpecialKeyFlag set, the value is a special key code rather than a code point.
      if (e->data3 & kSpecialKeyFlag) return push_special_key(d->value);
      return char_::push(static_cast<u32>(d->value));
  }
}

// Pushes none and turns that slot into a block of capacity 4, then appends one word for each set
// bit of data3, in kFlagBits order. When no bit is set, the block is empty.
Cell* push_flags(const Cell* e) {
  const u32 bits = e->data3;
  Cell* list = stack::push(&constants::none_value);
  block::make_at(list, 4);
  for (int i = 0; i < kListedFlags; ++i) {
    if ((bits & kFlagBits[i].bit) == 0) continue;
    const char* name = kFlagBits[i].name;
    word::make_in(symbol_table::make(name, static_cast<i32>(std::strlen(name))), list);
  }
  return list;
}

// Copies both cells before firing; a null `a` is reported as none, while `b` must not be null.
[[noreturn]] void fire2(int id, const Cell* a, const Cell* b) {
  const Cell x = a ? *a : constants::none_value;
  const Cell y = *b;
  fire(ErrorCategory::script, id, &x, &y);
}

}  // namespace

// Compares resolved ids, so any symbol that resolves to the same id as a field's symbol selects
// that field. Field symbols whose id is 0 are skipped, and 0 is returned when nothing matches.
i32 field_of_word(const Cell* word) {
  const i32 id = symbol_table::resolve(static_cast<i32>(word->data2));
  for (i32 i = 0; i < kFieldCount; ++i) {
    const i32 s = words::symbol(kFieldSymbols[i]);
    if (s != 0 && symbol_table::resolve(s) == id) return i + 1;
  }
  return 0;
}

Cell* push_field(const Cell* event, i32 field) {
  const Cell e = *event;
  switch (field) {
    case TYPE: {
      const i32 type = static_cast<i32>(e.data1);
      // Types outside 1 to kTypeCount push none instead of reaching type_name.
      if (type < 1 || type > kTypeCount) return stack::push(&constants::none_value);
      return push_word(type_name(type));
    }
    case FLAGS: return push_flags(&e);
    case ORIENTATION: return stack::push(&constants::none_value);
    case FACE: case WINDOW: case OFFSET: case KEY: case PICKED:
      return script_q(&e) ? push_script_field(&e, field) : push_backend_field(&e, field);
    default: {
      // Callers pass a field from 1 to kFieldCount; this branch then holds only AWAY_Q to SHIFT_Q,
      // which test their bits in data3.
      const bool set = (e.data3 & kLogicBits[field - AWAY_Q]) != 0;
      return stack::push(set ? &constants::true_value : &constants::false_value);
    }
  }
}

// A null value means a read. Otherwise it is a set, allowed only for `type` and only with a word!
// value, whose datatype number goes into data1. A path element that is not a word type gives field
// 0 and fails.
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args) {
  const u32 t = type_of(element);
  const i32 field = t >= TYPE_WORD && t <= TYPE_GET_WORD ? field_of_word(element) : 0;
  if (value == nullptr) {
    if (field == 0) fire2(script_error::invalid_path, args.path, element);
    return push_field(parent, field);
  }
  // The element is checked before the value, so a wrong field is reported even when the value is
  // also wrong.
  if (field != TYPE) fire2(script_error::bad_path_set, args.path, element);
  if (type_of(value) != TYPE_WORD) fire2(script_error::bad_path_set, args.path, value);
  parent->data1 = static_cast<u32>(type_of_word(value));
  return value;
}

// A word index picks a field by name, and an unknown name fires cannot_use with the word and the
// event. A number must be 1 to kFieldCount: for example, pick 15 reads orientation, and 16 fires
// out_of_range.
Cell* pick(Cell* value, i32 index, Cell* index_cell) {
  const u32 t = type_of(index_cell);
  if (t >= TYPE_WORD && t <= TYPE_GET_WORD) {
    index = field_of_word(index_cell);
    if (index == 0) fire2(script_error::cannot_use, index_cell, value);
  } else if (index < 1 || index > kFieldCount) {
    const Cell i = *index_cell;
    fire(ErrorCategory::script, script_error::out_of_range, &i);
  }
  return push_field(value, index);
}

}  // namespace zel::event

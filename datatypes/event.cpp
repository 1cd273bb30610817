// event! values: the delivery records of backend events, `make` of script events, their
// literal form, their comparison and the registration of the type.
#include "datatypes/event.h"

#include <strings.h>

#include <cstring>

#include "datatypes/actions.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/collector.h"
#include "runtime/fire.h"
#include "runtime/generational_table.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::event {

namespace {

// Entry i names event type i + 1, so the order fixes the type numbers; "wheel" at index 10 is type
// 11, matching kWheel.
constexpr const char* kTypeNames[kTypeCount] = {
    "down",     "up",        "mid-down", "mid-up",    "alt-down", "alt-up",   "aux-down",
    "aux-up",   "click",     "dbl-click", "wheel",    "over",     "key",      "key-down",
    "key-up",   "ime",       "focus",    "unfocus",   "enter",    "zoom",     "pan",
    "rotate",   "two-tap",   "press-tap", "select",   "change",   "menu",     "close",
    "move",     "resize",    "moving",   "resizing",  "time",     "drawing",  "scroll"};

GenerationalTable<Delivery> deliveries;

// Marks the face of each live record so the widget object survives a collection during its
// delivery.
void mark_deliveries() {
  deliveries.for_each([](Delivery& d) { collector::mark_block(&d.face, &d.face + 1); });
}

// Whether a word cell names `name`, in any letter case.
bool named_q(const Cell* word, const char* name) {
  // Lengths are compared first, so "Down" matches "down" but "down?" does not.
  i32 length = 0;
  const char* text = symbol_table::name(static_cast<i32>(word->data2), &length);
  return static_cast<std::size_t>(length) == std::strlen(name) &&
         strncasecmp(text, name, static_cast<std::size_t>(length)) == 0;
}

// The value a spec entry stands for: a word or get-word bound to a context gives its value.
const Cell* spec_value(const Cell* v) {
  const u32 t = type_of(v);
  // A word with no binding (data1 0) stands for itself; a bound one yields the value it refers to.
  if ((t == TYPE_WORD || t == TYPE_GET_WORD) && v->data1 != 0) return context::get_address(v);
  return v;
}

// ORs the bit of every word in the block from its head; non-words and unknown names add nothing,
// and `command` counts too, so [shift control] gives 0x30000000.
u32 flag_bits(Cell* list) {
  u32 bits = 0;
  const i32 head = static_cast<i32>(list->data1);
  const i32 n = block::length_from_head(list);
  for (i32 i = 0; i < n; ++i) {
    const Cell* w = block::abs_cell_at(list, head + i);
    if (type_of(w) != TYPE_WORD) continue;
    for (const FlagBit& f : kFlagBits) {
      if (named_q(w, f.name)) bits |= f.bit;
    }
  }
  return bits;
}

// Positions in the four-value block of a script event, in the order `make` fills its defaults.
enum Slot4 : i32 { FACE = 0, WINDOW, OFFSET, PICKED };

// The set-word of a spec entry as one of the four remembered values, or -1.
i32 remembered_slot(const Cell* set_word, const Cell* v) {
  const u32 t = type_of(v);
  // A face or window entry counts only when its value is an object; otherwise the entry is
  // ignored.
  if ((named_q(set_word, "face") || named_q(set_word, "window")) && t == TYPE_OBJECT) {
    return named_q(set_word, "face") ? FACE : WINDOW;
  }
  if (named_q(set_word, "offset") && (t == TYPE_PAIR || t == TYPE_POINT2D)) return OFFSET;
  if (named_q(set_word, "picked") && t == TYPE_INTEGER) return PICKED;
  return -1;
}

// One walk of a make spec: the type and flags, and either whether any of the four remembered
// values is given (fill null) or the copy of each into `fill`. Allocates nothing.
bool walk_spec(Cell* spec, u32& type, u32& flags, Cell* fill) {
  bool given = false;
  const i32 head = static_cast<i32>(spec->data1);
  const i32 n = block::length_from_head(spec);
  // Stops one short of the end, so a trailing set-word with no value is skipped; `++i` below steps
  // over the value just read.
  for (i32 i = 0; i + 1 < n; ++i) {
    const Cell* set_word = block::abs_cell_at(spec, head + i);
    if (type_of(set_word) != TYPE_SET_WORD) continue;
    const Cell* v = spec_value(block::abs_cell_at(spec, head + i + 1));
    ++i;
    const u32 t = type_of(v);
    if (named_q(set_word, "type") && (t == TYPE_WORD || t == TYPE_LIT_WORD)) {
      type = static_cast<u32>(type_of_word(v));
    } else if (named_q(set_word, "key") && t == TYPE_CHAR) {
      // Replaces only the low 21 bits with the code point, keeping flag bits set above them; #"a"
      // stores 0x61.
      flags = (flags & ~kKeyMask) | (v->data2 & kKeyMask);
    } else if (named_q(set_word, "flags") && t == TYPE_BLOCK) {
      Cell list = *v;
      flags |= flag_bits(&list);
    } else {
      const i32 slot = remembered_slot(set_word, v);
      if (slot < 0) continue;
      given = true;
      // A later entry for the same slot overwrites an earlier one.
      if (fill != nullptr) *block::abs_cell_at(fill, slot) = *v;
    }
  }
  return given;
}

Cell* make(Cell* result, Cell* spec, i32) {
  u32 type = 0;
  u32 flags = 0;
  u32 node = 0;
  // The first walk only checks whether any remembered value is given, so no block is made for a
  // spec without one; the second walk repeats the type and flag work with the same result.
  if (type_of(spec) == TYPE_BLOCK && walk_spec(spec, type, flags, nullptr)) {
    Cell* values = stack::push(&constants::none_value);
    // Defaults in slot order: face none, window none, offset 0x0, picked 0.
    block::make_at(values, 4);
    block::append_cell(values, &constants::none_value);
    block::append_cell(values, &constants::none_value);
    const Cell origin{TYPE_PAIR, 0, 0, 0};
    block::append_cell(values, &origin);
    const Cell zero{TYPE_INTEGER, 0, 0, 0};
    block::append_cell(values, &zero);
    walk_spec(spec, type, flags, values);
    node = values->data2;
  }
  *result = Cell{TYPE_EVENT | kScriptFlag, type, node, flags};
  return result;
}

i32 form(Cell*, Cell* out, Cell*, i32 budget) {
  string::concatenate_literal(out, "event");
  // "event" is 5 characters, so the budget drops by 5; mold writes the same text.
  return budget - 5;
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return form(value, out, args.part, budget);
}

// Any two events are equal; they have no order.
i32 compare(Cell*, Cell* value2, i32 op) {
  // Any comparison with a non-event, or any ordering operator, answers -2.
  if (type_of(value2) != TYPE_EVENT) return -2;
  switch (op) {
    case actions::EQUAL: case actions::NOT_EQUAL: case actions::STRICT_EQUAL:
    case actions::SORT: case actions::CASE_SORT: case actions::SAME: case actions::FIND:
      return 0;
    default:
      return -2;
  }
}

}  // namespace

u32 begin_delivery(const Delivery& record) { return deliveries.add(record); }

void end_delivery(u32 id) { deliveries.remove(id); }

const Delivery* find_delivery(u32 id) { return deliveries.find(id); }

// Wraps the symbol in a temporary word so named_q can match it case-insensitively against each
// name.
i32 type_of_symbol(i32 symbol) {
  const Cell w{TYPE_WORD, 0, static_cast<u32>(symbol), 0};
  for (i32 i = 0; i < kTypeCount; ++i) {
    if (named_q(&w, kTypeNames[i])) return i + 1;
  }
  return 0;
}

i32 type_of_word(const Cell* word) {
  const i32 type = type_of_symbol(static_cast<i32>(word->data2));
  // Zero means no name matched, so the word's copy is raised as `not-event-type`.
  if (type == 0) {
    const Cell w = *word;
    fire(ErrorCategory::script, script_error::not_event_type, &w);
  }
  return type;
}

// The type must be 1-35; it indexes the table from 0.
const char* type_name(i32 type) { return kTypeNames[type - 1]; }

void init() {
  datatype::register_(
      TYPE_EVENT, 0, "event!",
      datatype::entries({{Slot::make, &make}, {Slot::form, &form}, {Slot::mold, &mold},
                         {Slot::eval_path, &eval_path}, {Slot::compare, &compare},
                         {Slot::pick, &pick}},
                        datatype::absent));
  // Unregistering first keeps a second init from leaving the marker registered twice.
  collector::unregister(&mark_deliveries);
  collector::register_(&mark_deliveries);
}

}  // namespace zel::event

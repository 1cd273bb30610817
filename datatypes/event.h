// event!: the value View handlers and actors receive. Two kinds share the type:
// - a backend event refers, by id, to a delivery record of the generational table below; the
//   record lives only while the backend delivers the event, so an event kept past its delivery
//   reads face none, offset 0x0, key none and picked 0;
// - a script event (made by `make event!`) carries its own face, window, offset and picked in a
//   block of four values, made only when one of them was given.
//
// Cell: header TYPE_EVENT, with kScriptFlag on script events (the collector then marks payload
// 2 as a series); payload 1 the event type (1-35, 0 for a script event made without one);
// payload 2 the delivery record's id (backend) or the block's node (script, 0 without one);
// payload 3 the flag bits (below). A script event keeps its key's whole code point in bits
// 0-20; on a backend event bit 0 marks the record's value as a special-key code.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::event {

inline constexpr u32 kScriptFlag = 0x00001000;
inline constexpr u32 kSpecialKeyFlag = 0x00000001;
inline constexpr u32 kKeyMask = 0x001FFFFF;
inline constexpr i32 kTypeCount = 35;
inline constexpr i32 kWheel = 11;

// The flag words and their bits, in the order the `flags` field lists them; `command` is taken
// by `make` and never listed.
struct FlagBit {
  const char* name;
  u32 bit;
};
inline constexpr FlagBit kFlagBits[] = {
    {"away", 0x04000000},   {"down", 0x02000000},     {"mid-down", 0x01000000},
    {"alt-down", 0x00800000}, {"aux-down", 0x00400000}, {"control", 0x10000000},
    {"shift", 0x20000000},  {"alt", 0x40000000},      {"command", 0x80000000}};
inline constexpr int kListedFlags = 8;

// What the backend knows of one delivery: the face of the widget, the position in cells, the
// value (a character, a special-key code, a button state) and the wheel delta.
struct Delivery {
  Cell face{TYPE_NONE, 0, 0, 0};
  float x = 0;
  float y = 0;
  i32 value = 0;
  float delta = 0;
};

// The delivery table: `begin_delivery` answers the id a backend event carries (0 when the
// table is full); `end_delivery` ends the record, after which events holding its id read the
// defaults.
u32 begin_delivery(const Delivery& record);
void end_delivery(u32 id);
// The live record of an id, or null once its delivery has ended.
const Delivery* find_delivery(u32 id);

// The 1-based event type named by a word's symbol (in any letter case), or 0.
i32 type_of_symbol(i32 symbol);
// The same for a word, raising `not-event-type` when it names none.
i32 type_of_word(const Cell* word);
// The word naming event type 1-35.
const char* type_name(i32 type);

// Field reading: index 1-15 (type, face, window, offset, key, picked, flags, away?, down?,
// mid-down?, alt-down?, aux-down?, ctrl?, shift?, orientation); pushes the value.
inline constexpr i32 kFieldCount = 15;
Cell* push_field(const Cell* event, i32 field);
// The field index of a word (1-15), or 0.
i32 field_of_word(const Cell* word);

Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args);
Cell* pick(Cell* value, i32 index, Cell* index_cell);

// Registers the type (make, form, mold, eval-path, compare, pick) and the collector marker of
// the delivery records.
void init();

}  // namespace zel::event

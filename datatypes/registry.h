// The datatype registry: a type record (name, name length, name word) and a row of the dispatch
// table per type id, filled once by each datatype's init at start-up; and the `datatype!` type
// itself, whose values stand for a type.
//
// Registration takes one entry per action slot, typed: a function of the slot's own signature,
// `inherit` (the parent's function for that slot, as the parent's row stands at that moment) or
// `absent` (the type has no such action). A subtype that takes most of its parent's actions
// names the set of slots it inherits (a `SlotSet` below) and lists only its own entries over it. A
// registration with a wrong number of entries, or an entry whose function does not have its slot's
// signature, is a fault of the runtime: it is reported and ends the process with status 1.
//
// Invariants: rows and records of ids that were never registered are never read; a parent
// registers before its children.
#pragma once
#include <initializer_list>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "datatypes/action_types.h"

namespace zel::datatype {

inline constexpr u32 kTypeSlots = 57;

struct TypeRecord {
  const char* name = nullptr;  // Latin-1, ends in "!"
  i32 name_length = 0;         // without the final "!"
  Cell name_word{};            // the word naming the type; empty until the words exist
};

struct Inherit {};
struct None {};
inline constexpr Inherit inherit{};
inline constexpr None absent{};

using Entry =
    std::variant<None, Inherit, action_fn::Make, action_fn::Random, action_fn::Reflect,
                 action_fn::Form, action_fn::Mold, action_fn::EvalPath, action_fn::Compare,
                 action_fn::Frame, action_fn::Unary, action_fn::Truth, action_fn::Round,
                 action_fn::Insert, action_fn::Copy, action_fn::Find, action_fn::Length,
                 action_fn::ThreeCells, action_fn::Pick, action_fn::Poke, action_fn::Put,
                 action_fn::Sort, action_fn::TwoCells, action_fn::Take, action_fn::Trim,
                 action_fn::Open, action_fn::Read, action_fn::Write>;

// A set of action slots, for the slots a family of subtypes takes from its parent.
struct SlotSet {
  u64 bits = 0;
  constexpr SlotSet(std::initializer_list<Slot> slots) {
    for (Slot s : slots) bits |= u64{1} << static_cast<int>(s);
  }
  constexpr bool has(int slot) const { return (bits >> slot) & 1; }
};

// What a series subtype takes from its parent series (`tag!`, `email!`, `ref!` from `string!`,
// `hash!` from `block!`): its make, forms, comparison, position, search and edit actions; not
// random, sort or trim.
inline constexpr SlotSet kSeriesSubtypeSlots = {
    Slot::make,     Slot::reflect, Slot::to,     Slot::form,   Slot::mold,    Slot::eval_path,
    Slot::compare,  Slot::append,  Slot::at,     Slot::back,   Slot::change,  Slot::clear,
    Slot::copy,     Slot::find,    Slot::head,   Slot::head_q, Slot::index_q, Slot::insert,
    Slot::length_q, Slot::move,    Slot::next,   Slot::pick,   Slot::poke,    Slot::put,
    Slot::remove,   Slot::reverse, Slot::select, Slot::skip,   Slot::swap,    Slot::tail,
    Slot::tail_q,   Slot::take,    Slot::modify};

// What `binary!` and `vector!` take from `string!`: the actions that work on their units as on
// codepoints (make, random, position, pick and poke, copy, search, sort, take).
inline constexpr SlotSet kUnitSeriesSlots = {
    Slot::make,     Slot::random, Slot::reflect, Slot::eval_path, Slot::at,     Slot::back,
    Slot::clear,    Slot::copy,   Slot::find,    Slot::head,      Slot::head_q, Slot::index_q,
    Slot::length_q, Slot::move,   Slot::next,    Slot::pick,      Slot::poke,   Slot::remove,
    Slot::reverse,  Slot::select, Slot::sort,    Slot::skip,      Slot::swap,   Slot::tail,
    Slot::tail_q,   Slot::take,   Slot::modify};

// What a number subtype takes from `float!` (`percent!`, `time!`): its make, forms, comparison
// and arithmetic.
inline constexpr SlotSet kNumberSubtypeSlots = {
    Slot::make,      Slot::random, Slot::to,       Slot::form,     Slot::mold,   Slot::compare,
    Slot::absolute,  Slot::add,    Slot::divide,   Slot::multiply, Slot::negate, Slot::power,
    Slot::remainder, Slot::round,  Slot::subtract, Slot::even_q,   Slot::odd_q};

// A full list of 62 entries: `rest` everywhere, then the given slots.
std::vector<Entry> entries(std::initializer_list<std::pair<Slot, Entry>> own, Entry rest);
// A full list of 62 entries: `inherit` in the slots of `inherited`, `absent` elsewhere, then the
// type's own entries (a function, or `absent` for an inherited slot it drops).
std::vector<Entry> entries(std::initializer_list<std::pair<Slot, Entry>> own, SlotSet inherited);

void register_(u32 type, u32 parent, const char* name, std::span<const Entry> list);

// Names a type whose actions come from a later module: its datatype word, typesets and specs
// can refer to it before it registers; until then every action of it is an error.
void reserve(u32 type, const char* name);

const TypeRecord& record(u32 type);
const ActionRow& row(u32 type);
u32 highest();

// Empties both tables (start-up does it once; tests between runs).
void reset_tables();

// The `datatype!` value standing for `type`.
Cell value(u32 type);
Cell* push(u32 type);
Cell* make_in(Cell* block, u32 type);

i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
i32 compare(Cell* value1, Cell* value2, i32 op);

void init();

}  // namespace zel::datatype

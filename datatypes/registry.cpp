// The type records, the dispatch table and the actions of `datatype!`.
#include "datatypes/registry.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "datatypes/block.h"
#include "datatypes/string.h"
#include "runtime/stack.h"
#include "runtime/typed_print.h"

namespace zel::datatype {

namespace {

// Indexed by type id, so every id must be below kTypeSlots (57). Both tables start
// value-initialized: an id never reserved has a null name and a row of null functions.
std::array<TypeRecord, kTypeSlots> records{};
std::array<ActionRow, kTypeSlots> rows{};
// The largest id ever passed to `reserve`, including ids only reserved and not yet registered.
u32 highest_id = 0;

[[noreturn]] void bad_count(u32 type, std::size_t found) {
  runtime::print_line(
      {runtime::PrintItem::text("*** Datatype Error: invalid actions count for type: "),
       runtime::PrintItem::int32(static_cast<i32>(type))});
  runtime::print_line({runtime::PrintItem::text("*** Found: "),
                       runtime::PrintItem::int32(static_cast<i32>(found))});
  runtime::print_line({runtime::PrintItem::text("*** Expected: "),
                       runtime::PrintItem::int32(kActionSlots)});
  std::exit(1);
}

[[noreturn]] void bad_entry(u32 type, int slot) {
  runtime::print_line(
      {runtime::PrintItem::text("*** Datatype Error: wrong function kind for type: "),
       runtime::PrintItem::int32(static_cast<i32>(type)), runtime::PrintItem::text(" slot: "),
       runtime::PrintItem::int32(slot)});
  std::exit(1);
}

// Stores one entry into its slot: its own function, the parent's, or nothing.
template <class Fn>
void store(Fn& target, Fn inherited, const Entry& entry, bool has_parent, u32 type, int slot) {
  // Chosen at compile time per slot. A slot of kind action_fn::Empty never holds a function: only
  // `absent` or `inherit` is accepted, and both leave it null. For other slots, a function of
  // exactly the slot's type is stored; `inherit` copies the parent's entry only when there is a
  // parent, otherwise it stores null like `absent`; any other alternative, such as a function with
  // another slot's signature, ends the process.
  if constexpr (std::is_same_v<Fn, action_fn::Empty>) {
    if (!std::holds_alternative<None>(entry) && !std::holds_alternative<Inherit>(entry)) {
      bad_entry(type, slot);
    }
    target = nullptr;
    return;
  } else if (const Fn* fn = std::get_if<Fn>(&entry)) target = *fn;
  else if (std::holds_alternative<Inherit>(entry) && has_parent) target = inherited;
  else if (std::holds_alternative<None>(entry)) target = nullptr;
  else if (std::holds_alternative<Inherit>(entry)) target = nullptr;
  else bad_entry(type, slot);
}

}  // namespace

// Later pairs overwrite earlier ones, so a slot listed twice takes its last entry; e.g.
// entries({{Slot::form, &form}}, absent) gives 62 entries, all `absent` but form.
std::vector<Entry> entries(std::initializer_list<std::pair<Slot, Entry>> own, Entry rest) {
  std::vector<Entry> list(kActionSlots, rest);
  for (const auto& [slot, entry] : own) list[static_cast<std::size_t>(slot)] = entry;
  return list;
}

// The set is applied before the type's own pairs, so an own entry, `absent` included, always wins
// over an inherited slot.
std::vector<Entry> entries(std::initializer_list<std::pair<Slot, Entry>> own, SlotSet inherited) {
  std::vector<Entry> list(kActionSlots, absent);
  for (int slot = 0; slot < kActionSlots; ++slot) {
    if (inherited.has(slot)) list[static_cast<std::size_t>(slot)] = inherit;
  }
  for (const auto& [slot, entry] : own) list[static_cast<std::size_t>(slot)] = entry;
  return list;
}

void reserve(u32 type, const char* name) {
  if (type > highest_id) highest_id = type;
  records[type].name = name;
  // Assumes a non-empty name ending in "!": "series!" has strlen 7 and gets 6.
  records[type].name_length = static_cast<i32>(std::strlen(name)) - 1;
}

void register_(u32 type, u32 parent, const char* name, std::span<const Entry> list) {
  reserve(type, name);
  // The name is reserved before the count is checked, so a faulty registration still leaves its
  // name recorded before the process exits.
  if (list.size() != static_cast<std::size_t>(kActionSlots)) bad_count(type, list.size());
  // A copy of the parent's row as it stands now, so writes into `to` never change what is read,
  // even when `parent` equals `type`.
  const ActionRow from = rows[parent];
  ActionRow& to = rows[type];
  const bool has_parent = parent != 0;
// Expands once per action slot, in slot order, each with its row member and function type, so the
// first wrong entry stops registration at that slot.
#define ZEL_STORE(n, member, fn_type) store(to.member, from.member, list[n], has_parent, type, n);
  ZEL_ACTION_SLOTS(ZEL_STORE)
#undef ZEL_STORE
}

// No bounds check: the caller must pass an id below kTypeSlots.
const TypeRecord& record(u32 type) { return records[type]; }
const ActionRow& row(u32 type) { return rows[type]; }
u32 highest() { return highest_id; }

void reset_tables() {
  records = {};
  rows = {};
  highest_id = 0;
}

// The type id goes in payload 1, where `form`, `mold` and `compare` read it back.
Cell value(u32 type) { return Cell{TYPE_DATATYPE, type, 0, 0}; }

Cell* push(u32 type) {
  Cell* c = stack::alloc_slot();
  *c = value(type);
  return c;
}

Cell* make_in(Cell* block, u32 type) {
  Cell* c = block::alloc_tail(block);
  *c = value(type);
  return c;
}

i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  const TypeRecord& r = records[value->data1];
  // name_length leaves out the final "!", so "block!" forms as "block" and costs 5 from the
  // budget.
  string::concatenate_literal_part(out, r.name, r.name_length);
  return budget - r.name_length;
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  const TypeRecord& r = records[value->data1];
  if (args.all) string::concatenate_literal(out, "#(");
  string::concatenate_literal(out, r.name);
  if (args.all) string::concatenate_literal(out, ")");
  // Mold writes the whole name, "!" included (name_length + 1), plus 3 for "#(" and ")" under
  // /all: "#(block!)" costs 5 + 1 + 3 = 9.
  return budget - (r.name_length + 1) - (args.all ? 3 : 0);
}

i32 compare(Cell* value1, Cell* value2, i32 op) {
  switch (op) {
    case 0: case 1: case 2: case 9: case 12:
      // Answers 0 only when value2 is also a datatype! for the same id, and 1 otherwise; any op
      // outside these five answers -2.
      return type_of(value2) == TYPE_DATATYPE && value2->data1 == value1->data1 ? 0 : 1;
    default:
      return -2;
  }
}

void init() {
  // datatype! has no parent, and every slot besides form, mold and compare is absent.
  register_(TYPE_DATATYPE, 0, "datatype!",
            entries({{Slot::form, &form}, {Slot::mold, &mold}, {Slot::compare, &compare}}, absent));
}

}  // namespace zel::datatype

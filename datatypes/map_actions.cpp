// map! actions: make and to, path access, put, select, find, remove, clear, length?, copy,
// reflect and compare, and the registration of the type.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/float.h"
#include "datatypes/map.h"
#include "datatypes/registry.h"
#include "runtime/cycle_stack.h"
#include "runtime/fire.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::map {

namespace {

// A pair slot counts as live when its value cell's header is non-zero. Removed pairs leave a
// zeroed value cell in place, and every walk over the pairs skips those slots.
bool live_q(const Cell* map, i32 i) { return pairs_at(map, i + 1)->header != 0; }

[[noreturn]] void bad_to_arg(const Cell* spec) {
  const Cell type_value = datatype::value(TYPE_MAP);
  const Cell v = *spec;
  fire(ErrorCategory::script, script_error::bad_to_arg, &type_value, &v);
}

// /same takes precedence over /case. Without either, keys are matched with plain
// (case-insensitive) equality.
i32 lookup_op(bool case_, bool same) {
  if (same) return actions::SAME;
  return case_ ? compare_op::strict_equal : compare_op::equal;
}

// Truncates toward zero, so 3.9 gives 3 and -0.5 gives 0, which is accepted. The float bounds are
// exclusive and keep the truncated value inside i32. NaN fails both comparisons and fires
// out_of_range, and so does any negative result.
i32 size_of_number(Cell* spec) {
  i32 n;
  if (type_of(spec) == TYPE_INTEGER) {
    n = static_cast<i32>(spec->data2);
  } else {
    const double d = float_::get(spec);
    if (!(d > -2147483649.0 && d < 2147483648.0)) {
      const Cell v = *spec;
      fire(ErrorCategory::script, script_error::out_of_range, &v);
    }
    n = static_cast<i32>(d);
  }
  if (n < 0) {
    const Cell v = *spec;
    fire(ErrorCategory::script, script_error::out_of_range, &v);
  }
  return n;
}

// A new map over the block `pairs` (a stack cell at its head, the block the map takes), its keys
// normalised first.
Cell* over_pairs(Cell* cell, Cell* pairs) {
  // A paren! or hash! spec ends up typed as a block, so the map's pairs are always a block.
  cell::set_type(pairs, TYPE_BLOCK);
  const i32 n = block::length_from_head(pairs);
  // The block starts at its head; its cells move only when a series key is copied.
  Cell* cells = block::abs_cell_at(pairs, 0);
  for (i32 i = 0; i < n; i += 2) {
    Cell* pair = cells + i;
    cell::clear_new_line(pair);
    cell::clear_new_line(pair + 1);
    // Keys that normalise in place need nothing more. Other keys are copied to a rooted local,
    // because normalising them can allocate.
    if (normalise_plain_key(pair)) continue;
    Cell key = *pair;
    const CellRoot keep(key);
    normalise_key(&key, nullptr);
    // The cells pointer is fetched again because normalise_key may have moved the block's cells.
    cells = block::abs_cell_at(pairs, 0);
    cells[i] = key;
  }
  // The pair count is half the cell count. from_block has already rejected an odd length.
  make_at(cell, pairs, n / 2);
  return cell;
}

// True when two maps hold strictly equal keys and values in the same places.
bool same_pairs_q(const Cell* a, const Cell* b) {
  // Cells are compared slot by slot, so maps holding the same pairs in a different order or layout
  // are reported as differing. A slot that is empty on both sides is skipped.
  if (size(a) != size(b) || pair_cells(a) != pair_cells(b)) return false;
  for (i32 i = 0; i < pair_cells(a); ++i) {
    Cell x = *pairs_at(a, i);
    Cell y = *pairs_at(b, i);
    if (x.header == 0 && y.header == 0) continue;
    if (!actions::compare(&x, &y, actions::STRICT_EQUAL)) return false;
  }
  return true;
}

// The check mode's map over an adoptable block: the map a copy gives is made first (the block is
// still as reduce made it), then the one over the block, and the two must agree.
Cell* checked_adoption(Cell* cell, Cell* spec) {
  Cell copied{TYPE_NONE, 0, 0, 0};
  const CellRoot keep(copied);
  // copy_cells leaves the copied block on the stack. Restoring the top drops it once the rooted
  // `copied` holds the map.
  Cell* const top = stack::record.top;
  over_pairs(&copied, block::copy_cells(spec, false, false));
  stack::record.top = top;
  // The second map is built over the block itself, pushed so over_pairs gets a stack cell.
  over_pairs(cell, stack::push(spec));
  if (!same_pairs_q(cell, &copied)) {
    std::fprintf(stderr, "plan check: a map made over reduce's block differs from its copy's\n");
    std::abort();
  }
  return cell;
}

// A new map over a copy of the block's cells from its head; over the block itself when it is
// the adoptable one at its head (nothing else holds it, so the map is what the copy would be).
Cell* from_block(Cell* cell, Cell* spec) {
  // Adoption needs the block registered in adoptable_pairs, a block! type (not paren! or hash!),
  // and a position at the head.
  const bool adopt = adoptable_pairs != 0 && spec->data2 == adoptable_pairs &&
                     type_of(spec) == TYPE_BLOCK && spec->data1 == 0;
  // The registration is cleared before any check can fire. It therefore applies to this call only,
  // whichever path follows.
  adoptable_pairs = 0;
  Cell b = *spec;
  // An odd cell count means a key without a value, for example [a 1 b] with three cells, and fires
  // invalid-arg.
  if (block::length_from_head(&b) % 2 != 0) {
    const Cell v = *spec;
    fire(ErrorCategory::script, script_error::invalid_arg, &v);
  }
  if (!adopt) return over_pairs(cell, block::copy_cells(spec, false, false));
  if (check_adopted) return checked_adoption(cell, spec);
  return over_pairs(cell, stack::push(spec));
}

Cell* copy_map(Cell* cell, Cell* source, bool deep, Cell* types) {
  Cell map = *source;
  const CellRoot keep(map);
  // A block cell at index 0 over the map's own pair series, so copy_cells can copy the pairs.
  Cell pairs{TYPE_BLOCK, 0, map.data2, 0};
  // A typed copy deep-copies only the values whose types are listed. It needs the cycle guard
  // because values can refer back to this map.
  const bool typed = types != nullptr && stack::present_q(types);
  if (deep && typed) {
    if (cycles::find_q(map.data2)) fire(ErrorCategory::internal, internal_error::no_cycle);
    cycles::push(map.data2);
  }
  // Without a type list, /deep is passed straight to copy_cells. With one, the cells are copied
  // shallowly here and deepened below.
  Cell* copy = block::copy_cells(&pairs, deep && !typed, true);
  if (typed) {
    // Starts at index 1 with a stride of 2, so only value cells are deep-copied and keys stay
    // shallow.
    block::copy_typed_series(copy, 1, block::length_from_head(copy), 2, deep, types);
  }
  if (deep && typed) cycles::pop();
  Cell made = *copy;
  const CellRoot keep_made(made);
  // The hash index is copied to refer to the new pair series.
  const addr_t table = low_hashtable::copy(map.data3, made.data2);
  *cell = Cell{TYPE_MAP, 0, made.data2, table};
  // Drops the block copy_cells pushed. `made` keeps it rooted until this point.
  stack::pop(1);
  return cell;
}

// Resolved symbols are compared, so the field name matches in any letter case the symbol table
// treats as one word.
bool field_q(i32 symbol, const char* name) {
  return symbol_table::resolve(symbol) ==
         symbol_table::resolve(symbol_table::make(name, static_cast<i32>(std::strlen(name))));
}

Cell* reflect(Cell* value, i32 field) {
  const bool words = field_q(field, "words");
  const bool values = field_q(field, "values");
  const bool body = field_q(field, "body");
  if (!words && !values && !body) fire(ErrorCategory::internal, internal_error::not_done);
  Cell map = *value;
  const CellRoot keep(map);
  // The result is sized for every live key and value, which is the `body` case.
  Cell* result = block::push_only_star(2 * size(&map));
  for (i32 i = 0; i < pair_cells(&map); i += 2) {
    if (!live_q(&map, i)) continue;
    Cell key = *pairs_at(&map, i);
    const Cell v = *pairs_at(&map, i + 1);
    // For `words`, set-word keys come out as words. For `body`, keys keep their type and each key
    // starts a new line, so every pair sits on a line of its own.
    if (words && type_of(&key) == TYPE_SET_WORD) cell::set_type(&key, TYPE_WORD);
    if (body) key.header |= kNewLineFlag;
    if (words || body) block::append_cell(result, &key);
    if (values || body) block::append_cell(result, &v);
  }
  *value = *result;
  stack::pop(1);
  return value;
}

Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args) {
  // A path with a value sets it. Plain lookup answers none when the key is missing.
  if (value != nullptr) return set_value(parent, element, value, args.case_, args.path);
  Cell* found =
      find_value(parent, element, args.case_ ? compare_op::strict_equal : compare_op::equal);
  return found ? found : &constants::none_value;
}

Cell* put(Cell* target, Cell* key, Cell* value, bool case_) {
  return set_value(target, key, value, case_, nullptr);
}

Cell* select(Cell* series, Cell* value, const FindArgs& args) {
  Cell* found = find_value(series, value, lookup_op(args.case_, args.same));
  return found ? found : &constants::none_value;
}

Cell* find(Cell* series, Cell* value, const FindArgs& args) {
  Cell* stored = find_key(series, value, lookup_op(args.case_, args.same));
  if (stored == nullptr) return &constants::none_value;
  // The stored key is pushed so that it can be changed without touching the map. A key stored as
  // `a:` is answered as the word `a`.
  Cell* result = stack::push(stored);
  if (type_of(result) == TYPE_SET_WORD) cell::set_type(result, TYPE_WORD);
  return result;
}

Cell* remove(Cell* series, Cell*, Cell* key) {
  // Without the key argument, remove fires missing-arg. Matching is strict, and a key that is not
  // found leaves the map unchanged.
  if (!stack::present_q(key)) fire(ErrorCategory::script, script_error::missing_arg);
  Cell* stored = find_key(series, key, compare_op::strict_equal);
  if (stored) low_hashtable::delete_(series->data3, stored);
  return series;
}

Cell* clear(Cell* value) {
  // Empties the map in place through its hash table, so every cell referring to this map sees it
  // empty.
  low_hashtable::clear(value->data3);
  return value;
}

i32 length_q(Cell* value) { return size(value); }

Cell* copy(Cell* value, Cell* result, Cell*, bool deep, Cell* types) {
  return copy_map(result, value, deep, types);
}

// Pairwise comparison for the equality ops (0, 1, 2, 9, 12).
i32 compare_each(Cell* a, Cell* b, i32 op) {
  // The same series at the same position counts as equal without walking it. Beyond that, /same
  // accepts nothing else.
  if (a->data2 == b->data2 && a->data1 == b->data1) return 0;
  if (op == actions::SAME) return -1;
  // Reentry through a cyclic value: `a` is already being compared. The pair is reported equal only
  // when `b` is also on the cycle stack.
  if (cycles::find_q(a->data2)) return cycles::find_q(b->data2) ? 0 : -1;
  // 0 means equal and 1 means not equal. Two empty maps are equal.
  if (size(a) != size(b)) return 1;
  if (size(a) == 0) return 0;
  cycles::push(a->data2);
  cycles::push(b->data2);
  i32 result = 0;
  for (i32 i = 0; i < pair_cells(a) && result == 0; i += 2) {
    if (!live_q(a, i)) continue;
    Cell key = *pairs_at(a, i);
    Cell value = *pairs_at(a, i + 1);
    // Strict comparison finds the partner by a strict hash lookup of the key, then strictly
    // compares the two values.
    if (op == actions::STRICT_EQUAL) {
      Cell* other = find_value(b, &key, compare_op::strict_equal);
      if (other == nullptr) {
        result = 1;
      } else {
        Cell theirs = *other;
        result = actions::compare(&value, &theirs, actions::STRICT_EQUAL) ? 0 : 1;
      }
      continue;
    }
    bool matched = false;
    // Plain equality scans `b` for a live key of the same datatype that is equal to this key. A
    // match with an unequal value keeps scanning, so a later equal key can still match.
    for (i32 j = 0; j < pair_cells(b) && !matched; j += 2) {
      if (!live_q(b, j)) continue;
      Cell their_key = *pairs_at(b, j);
      if (type_of(&their_key) != type_of(&key)) continue;
      if (!actions::compare(&key, &their_key, actions::EQUAL)) continue;
      Cell their_value = *pairs_at(b, j + 1);
      matched = actions::compare(&value, &their_value, actions::EQUAL);
    }
    if (!matched) result = 1;
  }
  // Both maps were pushed, so both are popped on every path that reaches the loop.
  cycles::pop_n(2);
  return result;
}

}  // namespace

namespace {

Cell* build(Cell* cell, Cell* spec, bool to) {
  const u32 t = type_of(spec);
  // These spec types go to from_block, which checks the even length and builds the map.
  if (t == TYPE_BLOCK || t == TYPE_PAREN || t == TYPE_HASH) return from_block(cell, spec);
  if (t == TYPE_INTEGER || t == TYPE_FLOAT) {
    // A number is a capacity, not a conversion, so `to` rejects it.
    if (to) bad_to_arg(spec);
    const i32 n = size_of_number(spec);
    // Zero is raised to one, so `make map! 0` still gets a table.
    return make_at(cell, nullptr, n == 0 ? 1 : n);
  }
  // Copying from a map is always shallow here.
  if (t == TYPE_MAP) return copy_map(cell, spec, false, nullptr);
  bad_to_arg(spec);
}

}  // namespace

Cell* make(Cell* cell, Cell* spec, i32) { return build(cell, spec, false); }
Cell* to(Cell* cell, Cell* spec, i32) { return build(cell, spec, true); }

i32 compare(Cell* value1, Cell* value2, i32 op) {
  if (type_of(value2) != TYPE_MAP) return -2;
  switch (op) {
    case actions::SORT:
    case actions::CASE_SORT:
      // Sort order is the order of the pair series' addresses, not the maps' contents.
      if (value1->data2 == value2->data2) return 0;
      return value1->data2 < value2->data2 ? -1 : 1;
    case actions::EQUAL:
    case actions::NOT_EQUAL:
    case actions::STRICT_EQUAL:
    case actions::SAME:
    case actions::FIND:
      return compare_each(value1, value2, op);
    default:
      return -2;
  }
}

void init() {
  // The key normaliser is installed before the type is registered.
  install_key_normaliser();
  datatype::register_(TYPE_MAP, 0, "map!",
                      datatype::entries({{Slot::make, &make},
                                         {Slot::reflect, &reflect},
                                         {Slot::to, &to},
                                         {Slot::form, &form},
                                         {Slot::mold, &mold},
                                         {Slot::eval_path, &eval_path},
                                         {Slot::compare, &compare},
                                         {Slot::clear, &clear},
                                         {Slot::copy, &copy},
                                         {Slot::find, &find},
                                         {Slot::length_q, &length_q},
                                         {Slot::put, &put},
                                         {Slot::remove, &remove},
                                         {Slot::select, &select}},
                                        datatype::absent));
}

}  // namespace zel::map

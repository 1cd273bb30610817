// hash! indexing and actions: building the table over a block, keeping it in step with
// insertions and removals, the hash! makers, mold, copy, sort and trim.
#include "datatypes/hash.h"

#include "datatypes/actions.h"
#include "datatypes/block.h"
#include "datatypes/block_mold.h"
#include "datatypes/float.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::hash {

namespace {

i32 cells_of(const Cell* block) {
  const SeriesBuffer* s = memory::series_of(block->data2);
  return static_cast<i32>((s->tail - s->offset) / sizeof(Cell));
}

Cell* cell_at(const Cell* block, i32 i) {
  return arena::as<Cell>(memory::series_of(block->data2)->offset) + i;
}

i32 head_of(Cell* block) { return static_cast<i32>(block::head_cell(block) - cell_at(block, 0)); }

i32 room_of(Cell* spec) {
  if (type_of(spec) == TYPE_INTEGER) return static_cast<i32>(spec->data2);
  const double d = float_::get(spec);
  if (!(d > -2147483649.0 && d < 2147483648.0)) {
    const Cell v = *spec;
    fire(ErrorCategory::script, script_error::out_of_range, &v);
  }
  return static_cast<i32>(d);
}

}  // namespace

Cell* index_block(Cell* block) {
  Cell whole = *block;
  const CellRoot keep(whole);
  whole.data1 = 0;
  const i32 n = cells_of(&whole);
  const addr_t table = low_hashtable::init(n < 1 ? 1 : n, &whole, hashtable_kind::hash, 0);
  cell::set_type(block, TYPE_HASH);
  block->data3 = table;
  return block;
}

Cell* make_at(Cell* cell, i32 n) {
  block::make_at(cell, n < 1 ? 1 : n);
  return index_block(cell);
}

void index_replaced(Cell* hash, i32 index, i32 removed, i32 inserted) {
  // The table is named through the hash! cell each time: a collection may move its node.
  if (removed <= 0 && inserted <= 0) return;
  const i32 after = cells_of(hash) - index - inserted;  // old cells behind the replaced ones
  // Entries of replaced cells that the shift below does not drop go first, while the
  // positions before the shift still name them.
  low_hashtable::delete_range(hash->data3, index, removed < inserted ? removed : inserted);
  if (removed != inserted &&
      low_hashtable::move_indexes(hash->data3, inserted - removed, index + removed, after,
                                  true) != 0) {
    low_hashtable::rebuild(hash->data3, cells_of(hash));
    return;
  }
  for (i32 i = 0; i < inserted; ++i) {
    i32 out = 0;
    low_hashtable::put_cell(hash->data3, cell_at(hash, index + i), &out);
    if (out == 2) return;  // rebuilt over the whole series: every cell is in
  }
}

void index_inserted(Cell* hash, i32 index, i32 count) { index_replaced(hash, index, 0, count); }

void index_removed(Cell* hash, i32 index, i32 count) { index_replaced(hash, index, count, 0); }

void index_changed(Cell* hash, i32 index, i32 count) {
  low_hashtable::delete_range(hash->data3, index, count);
  for (i32 i = 0; i < count; ++i) {
    i32 out = 0;
    low_hashtable::put_cell(hash->data3, cell_at(hash, index + i), &out);
    if (out == 2) return;  // rebuilt over the whole series: every cell is in
  }
}

void reindex_from(Cell* hash, i32 index) { index_changed(hash, index, cells_of(hash) - index); }

bool indexable_key_q(u32 type) {
  switch (type) {
    // Immutable scalars whose equality under every find operator implies the same type and
    // the same hash. Strings are left to the scan: one changed in place keeps its old hash.
    case TYPE_INTEGER: case TYPE_CHAR: case TYPE_LOGIC: case TYPE_NONE: case TYPE_ISSUE:
      return true;
    case TYPE_WORD: case TYPE_SET_WORD: case TYPE_GET_WORD: case TYPE_LIT_WORD:
    case TYPE_REFINEMENT:
      return true;
    default:
      return false;
  }
}

i32 search(Cell* hash, Cell* value, i32 skip, i32 op, bool last, bool reverse) {
  const u32 type = type_of(value);
  const bool any_word = type >= TYPE_WORD && type <= TYPE_GET_WORD;
  // find's plain equality lets a word match the other word types and refinements alike; the
  // table keeps types apart, so each of them is looked up and the nearest answer kept.
  static constexpr u32 kWordTypes[] = {TYPE_WORD, TYPE_SET_WORD, TYPE_GET_WORD, TYPE_LIT_WORD,
                                       TYPE_REFINEMENT};
  const bool loose = op == actions::FIND && (any_word || type == TYPE_REFINEMENT);
  Cell key = *value;
  i32 best = -1;
  for (const u32 t : kWordTypes) {
    if (loose) cell::set_type(&key, t);
    const Cell* found = low_hashtable::get(hash->data3, &key, head_of(hash), skip, op, last,
                                           reverse);
    if (found) {
      const i32 at = static_cast<i32>(found - cell_at(hash, 0));
      if (best < 0 || ((last || reverse) ? at > best : at < best)) best = at;
    }
    if (!loose) break;
  }
  return best;
}

Cell* to(Cell* prototype, Cell* spec, i32) {
  if (type_of(spec) == TYPE_HASH) return copy(spec, prototype, nullptr, false, nullptr);
  Cell* made = block::to(prototype, spec, TYPE_BLOCK);
  index_block(made);
  *prototype = *made;
  return prototype;
}

Cell* make(Cell* prototype, Cell* spec, i32 type) {
  const u32 t = type_of(spec);
  if (t == TYPE_INTEGER || t == TYPE_FLOAT) return make_at(prototype, room_of(spec));
  if (t == TYPE_BLOCK) {
    Cell* made = block::copy_cells(spec, false, false);
    cell::set_type(made, TYPE_BLOCK);
    index_block(made);
    *prototype = *made;
    stack::pop(1);
    return prototype;
  }
  return to(prototype, spec, type);
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  if (!args.only) {
    string::concatenate_literal(out, "make hash! ");
    budget -= 11;
  }
  return block::mold(value, out, args, budget, indent);
}

Cell* copy(Cell* value, Cell* result, Cell* part, bool deep, Cell* types) {
  Cell source = *value;
  const CellRoot keep(source);
  const bool plain =
      source.data1 == 0 && !stack::present_q(part) && !deep && !stack::present_q(types);
  cell::set_type(&source, TYPE_BLOCK);
  Cell* copied = actions::lookup<&ActionRow::copy>(TYPE_BLOCK)(&source, result, part, deep, types);
  if (plain) {
    const addr_t table = low_hashtable::copy(value->data3, copied->data2);
    cell::set_type(copied, TYPE_HASH);
    copied->data3 = table;
    return copied;
  }
  return index_block(copied);
}

Cell* sort(Cell* series, const SortArgs& args) {
  const auto block_sort = actions::lookup<&ActionRow::sort>(TYPE_BLOCK);
  block_sort(series, args);
  reindex_from(series, head_of(series));
  return series;
}

Cell* trim(Cell* series, const TrimArgs& args) {
  const auto block_trim = actions::lookup<&ActionRow::trim>(TYPE_BLOCK);
  block_trim(series, args);
  reindex_from(series, head_of(series));
  return series;
}

void init() {
  datatype::register_(TYPE_HASH, TYPE_BLOCK, "hash!",
                      datatype::entries({{Slot::make, &make},
                                         {Slot::to, &to},
                                         {Slot::mold, &mold},
                                         {Slot::copy, &copy},
                                         {Slot::sort, &sort},
                                         {Slot::trim, &trim}},
                                        datatype::kSeriesSubtypeSlots));
}

}  // namespace zel::hash

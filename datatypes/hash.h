// hash!: a block whose cells are also indexed by a kind-0 hashtable, so that find and select by
// value are fast; duplicates are kept, each findable. The cell is a block cell whose payload 3
// is the node of the table.
//
// Every routine that inserts, removes or moves cells of a hash! keeps the table in step: the
// block actions call `index_inserted` after inserting cells, `index_removed` after removing
// them and `index_changed` after overwriting them, so the table always indexes exactly the
// cells of the series at their positions.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::hash {

// Indexes every cell of the block (from the start of its series) and turns the cell into a
// hash! holding the new table.
Cell* index_block(Cell* block);
// A new empty hash! with room for n values, in the cell.
Cell* make_at(Cell* cell, i32 n);

// After `removed` cells at `index` were replaced by `inserted` new ones (the cells after them
// shifting by the difference): drops the old entries, moves the later ones and indexes the new.
void index_replaced(Cell* hash, i32 index, i32 removed, i32 inserted);
void index_inserted(Cell* hash, i32 index, i32 count);
void index_removed(Cell* hash, i32 index, i32 count);
// After `count` cells from `index` were overwritten in place (poke, change): drops their old
// index entries and indexes them again.
void index_changed(Cell* hash, i32 index, i32 count);
// Indexes again the cells from `index` to the tail (after sort or trim reordered them).
void reindex_from(Cell* hash, i32 index);
// The index search behind find and select: the position of the matching cell nearest the head
// on the grid head + k x skip (forward), the last such one (`last`), or the last one before
// the head (`reverse`), under the comparison operator; -1 for none. Only for keys whose
// matches the index holds exactly (see `indexable_key_q`).
i32 search(Cell* hash, Cell* value, i32 skip, i32 op, bool last, bool reverse);
// Whether the index can answer a search for this key under the operator exactly as a scan of
// the cells would: the key's type matches only cells of its own type (or, for words, of the
// word types, each looked up in turn) and equal values hash alike and never change in place.
bool indexable_key_q(u32 type);

// Actions.
Cell* make(Cell* prototype, Cell* spec, i32 type);
Cell* to(Cell* prototype, Cell* spec, i32 type);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
Cell* copy(Cell* value, Cell* result, Cell* part, bool deep, Cell* types);
Cell* sort(Cell* series, const SortArgs& args);
Cell* trim(Cell* series, const TrimArgs& args);

void init();

}  // namespace zel::hash

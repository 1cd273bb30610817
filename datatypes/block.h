// Block storage: the block cell (payload 1 head index in cells, 2 the node of a 16-byte-unit
// buffer, 3 zero or a hash!'s table), the accessors the runtime walks blocks with, and the
// makers, pushers, appenders and key lookups shared by paren!, the path types and hash!.
//
// None of these checks its arguments' types. Anything that allocates may run the collector and
// move buffers: cells passed in must be stack slots or rooted, and raw cell addresses taken
// before such a call are refetched after it.
#pragma once
#include "runtime/cell.h"

namespace zel::block {

// The static cell that receives a block made with no parent.
extern Cell root_cell;

inline bool any_block_q(u32 type) {
  return type == TYPE_BLOCK || type == TYPE_PAREN || type == TYPE_HASH ||
         (type >= TYPE_PATH && type <= TYPE_GET_PATH);
}
inline bool path_q(u32 type) { return type >= TYPE_PATH && type <= TYPE_GET_PATH; }

Cell* alloc_tail(Cell* block);
// Room for n more cells at the tail (contents untouched): the first of them, a raw address.
Cell* alloc_tail_cells(Cell* block, i32 n);

i32 length_from_head(const Cell* block);
bool advance_head(Cell* block);
Cell* head_cell(Cell* block);
Cell* tail_cell(const Cell* block);
bool at_tail_q(const Cell* block);
Cell* abs_cell_at(const Cell* block, i32 i);
// What `pick` answers for position n (1 the head, negative counting back from it): the cell, or
// none for 0 and outside the block. A temporary address.
Cell* pick(const Cell* block, i32 n);
void clear_from_head(Cell* block);
void set_length(Cell* block, i32 n);
void remove_last(Cell* block);

Cell* make_at(Cell* cell, i32 n);
Cell* make_fixed_at(Cell* cell, i32 n, bool fixed);
Cell* make_in(Cell* parent, i32 n);
Cell* make_fixed_in(Cell* parent, i32 n);
Cell* push(const Cell* value);
Cell* push_only_star(i32 n);
Cell* copy_cells(Cell* block, bool deep, bool any_block);
// For copy/types: every cell from `from` up to `to` (stepping `step` cells) whose type is the
// kind (a datatype! or a typeset!) and is a series, object or container type is replaced in
// place by its copy (deep, with the same kind, when deep). The cells are addressed through the
// block and indexes, since copying allocates.
void copy_typed_series(Cell* block, i32 from, i32 to, i32 step, bool deep, Cell* kind);

Cell* append_cell(Cell* block, const Cell* value);
Cell* append_all(Cell* target, Cell* source);
Cell* insert_value(Cell* block, const Cell* value, bool advance, bool at_start);
Cell* insert_all(Cell* target, Cell* source);
void insert_top();
Cell* append_arg();
void append_top();

Cell* select_key(Cell* block, Cell* key);
Cell* select_word(Cell* block, const Cell* word, bool strict);
bool remove_key(Cell* block, Cell* key, bool from_start);

}  // namespace zel::block

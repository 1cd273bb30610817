// Block storage, construction, appending and key lookups.
#include "datatypes/block.h"

#include <cstring>

#include "datatypes/action_entries.h"
#include "datatypes/constants.h"
#include "datatypes/hash.h"
#include "datatypes/registry.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/series.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::block {

// place writes here when no parent block is given, so that result stays valid only until the next
// parentless make.
Cell root_cell{TYPE_UNSET, 0, 0, 0};

namespace {

SeriesBuffer* buf(const Cell* block) { return memory::series_of(block->data2); }
Cell* first(const Cell* block) { return arena::as<Cell>(buf(block)->offset); }
i32 cells(const Cell* block) {
  // Cells are 16 bytes, so the count is the byte span from offset to tail divided by 16.
  return static_cast<i32>((buf(block)->tail - buf(block)->offset) / 16);
}

// Relies on the word types being numbered contiguously from TYPE_WORD to TYPE_GET_WORD.
bool word_type_q(u32 t) { return t >= TYPE_WORD && t <= TYPE_GET_WORD; }

// Writes a block of `node` into the cell at `slot` (an arena address or a C++ cell).
Cell* finish(Cell* cell, u32 node) {
  cell::set_type(cell, TYPE_BLOCK);
  cell->data1 = 0;
  cell->data2 = node;
  cell->data3 = 0;
  return cell;
}

}  // namespace

Cell* alloc_tail(Cell* block) { return series::alloc_tail_cell(memory::buffer_of(block->data2)); }

Cell* alloc_tail_cells(Cell* block, i32 n) {
  return arena::as<Cell>(series::alloc_tail_bytes(memory::buffer_of(block->data2), n * 16));
}

// The result is negative when the head index lies past the tail; append_all and insert_all clamp
// it to 0.
i32 length_from_head(const Cell* block) { return cells(block) - static_cast<i32>(block->data1); }

// The head never moves past the tail, and the return says whether it now sits there. With 3 cells,
// head 2 becomes 3 and the result is true.
bool advance_head(Cell* block) {
  const i32 head = static_cast<i32>(block->data1);
  if (head + 1 <= cells(block)) block->data1 = static_cast<u32>(head + 1);
  return static_cast<i32>(block->data1) == cells(block);
}

Cell* head_cell(Cell* block) {
  // A head past the tail is pulled back to the tail and stored in the cell, so later reads see the
  // clamped index.
  if (static_cast<i32>(block->data1) > cells(block)) block->data1 = static_cast<u32>(cells(block));
  return first(block) + static_cast<i32>(block->data1);
}

Cell* tail_cell(const Cell* block) { return arena::as<Cell>(buf(block)->tail); }

bool at_tail_q(const Cell* block) {
  return first(block) + static_cast<i32>(block->data1) == tail_cell(block);
}

Cell* abs_cell_at(const Cell* block, i32 i) { return first(block) + i; }

// Indexing is 1-based from the head, and 0 gives none. Negative indexes count back from the cell
// before the head: with head 2, 1 gives cell 2 and -1 gives cell 1. Positions outside the block
// give none.
Cell* pick(const Cell* block, i32 n) {
  if (n == 0) return &constants::none_value;
  const i64 pos = static_cast<i64>(block->data1) + (n > 0 ? static_cast<i64>(n) - 1 : n);
  return pos < 0 || pos >= cells(block) ? &constants::none_value : first(block) + pos;
}

namespace {

// A hash! keeps its index in step with cells taken out here.
void unindex_removed(Cell* block, i32 at, i32 n) {
  if (type_of(block) != TYPE_HASH || n <= 0) return;
  Cell target = *block;
  const CellRoot keep(target);
  hash::index_removed(&target, at, n);
}

}  // namespace

// The head is clamped before the tail is moved to it. With 5 cells and head 2, three cells go and
// the hash index is told to drop 3 cells starting at 2.
void clear_from_head(Cell* block) {
  const i32 n = cells(block);
  buf(block)->tail = arena::address_of(head_cell(block));
  unindex_removed(block, cells(block), n - cells(block));
}

void set_length(Cell* block, i32 n) {
  // No capacity check is made; the caller must know that n cells fit.
  buf(block)->tail = buf(block)->offset + static_cast<u32>(n) * 16;
}

void remove_last(Cell* block) {
  if (cells(block) == 0) return;
  buf(block)->tail -= 16;
  // A head left past the new tail is pulled back to it.
  if (static_cast<i32>(block->data1) > cells(block)) block->data1 = static_cast<u32>(cells(block));
  unindex_removed(block, cells(block), 1);
}

Cell* make_at(Cell* cell, i32 n) {
  cell::set_type(cell, TYPE_UNSET);
  // At least one cell of capacity is allocated, even for a zero or negative n.
  const u32 node = memory::alloc_cells(n < 0 ? 1 : (n == 0 ? 1 : n));
  return finish(cell, node);
}

Cell* make_fixed_at(Cell* cell, i32 n, bool fixed) {
  cell->header = TYPE_UNSET;
  const i32 count = n < 1 ? 1 : n;
  // A non-fixed block is given length `count`, so all its unset cells count as part of it; a fixed
  // series keeps the length it is allocated with.
  const u32 node =
      fixed ? memory::alloc_fixed_series(count, 16, 0) : memory::alloc_unset_cells(count);
  *cell = Cell{TYPE_BLOCK, 0, node, 0};
  if (!fixed) set_length(cell, count);
  return cell;
}

namespace {

// Appends a new block cell to the parent (the root cell without one) holding `node`.
Cell* place(Cell* parent, u32 node) {
  if (parent == nullptr) return finish(&root_cell, node);
  // The new node is rooted because alloc_tail may collect before the node is linked into the
  // parent.
  const NodeRoot keep(node);
  Cell* c = alloc_tail(parent);
  c->header = TYPE_BLOCK;
  return finish(c, node);
}

}  // namespace

Cell* make_in(Cell* parent, i32 n) { return place(parent, memory::alloc_cells(n < 1 ? 1 : n)); }

Cell* make_fixed_in(Cell* parent, i32 n) {
  return place(parent, memory::alloc_fixed_series(n < 1 ? 1 : n, 16, 0));
}

Cell* push(const Cell* value) { return stack::push(value); }

Cell* push_only_star(i32 n) {
  Cell* c = stack::alloc_slot();
  c->header = TYPE_UNSET;
  return make_at(c, n < 1 ? 1 : n);
}

Cell* copy_cells(Cell* block, bool deep, bool any_block) {
  // Clamping the head first keeps the length and the memcpy source in agreement.
  Cell* source = stack::push(block);  // keeps the source reachable and its head stable
  head_cell(source);
  const i32 n = length_from_head(source);
  const u32 node = memory::alloc_cells(n < 1 ? 1 : n);
  Cell* copy = stack::alloc_slot();
  *copy = Cell{type_of(block), 0, node, 0};
  std::memcpy(first(copy), head_cell(source), static_cast<size_t>(n) * 16);
  set_length(copy, n);
  // a copy of the boot library's code is still its code (the bodies of its functions)
  memory::set_series_flags(node, memory::series_of(source->data2)->flags & series_flag::boot_code);
  if (deep) {
    for (i32 i = 0; i < n; ++i) {
      const Cell* c = abs_cell_at(copy, i);
      const u32 t = type_of(c);
      // Only blocks are copied deeply, or every any-block type when any_block is set.
      if (t != TYPE_BLOCK && !(any_block && any_block_q(t))) continue;
      const u32 header = c->header;
      Cell nested = *c;
      Cell* made = copy_cells(&nested, true, any_block);
      // The nested copy gets the original cell's full header back, not only its type.
      made->header = header;
      *abs_cell_at(copy, i) = *made;
      stack::pop(1);
    }
  }
  *source = *copy;
  stack::pop(1);
  return source;
}

namespace {

bool copyable_q(u32 t) {
  switch (t) {
    case TYPE_BLOCK: case TYPE_PAREN: case TYPE_HASH: case TYPE_PATH: case TYPE_LIT_PATH:
    case TYPE_SET_PATH: case TYPE_GET_PATH: case TYPE_STRING: case TYPE_FILE: case TYPE_URL:
    case TYPE_TAG: case TYPE_EMAIL: case TYPE_REF: case TYPE_BINARY: case TYPE_VECTOR:
    case TYPE_IMAGE: case TYPE_MAP: case TYPE_BITSET: case TYPE_OBJECT: case TYPE_ERROR:
      return true;
    default:
      return false;
  }
}

// A datatype matches one type exactly. Otherwise the kind is a bit mask starting at payload 1,
// with type t at byte t >> 3 under mask 80h >> (t & 7). Type 10, for example, is byte 1, mask 20h.
// Only types below 96 can match.
bool of_kind_q(u32 t, const Cell* kind) {
  if (type_of(kind) == TYPE_DATATYPE) return kind->data1 == t;
  return t < 96 && (reinterpret_cast<const u8*>(&kind->data1)[t >> 3] & (0x80u >> (t & 7))) != 0;
}

}  // namespace

void copy_typed_series(Cell* block, i32 from, i32 to, i32 step, bool deep, Cell* kind) {
  // A step below 1 is treated as 1.
  for (i32 i = from; i < to; i += step < 1 ? 1 : step) {
    const u32 t = type_of(abs_cell_at(block, i));
    if (!copyable_q(t) || !of_kind_q(t, kind)) continue;
    Cell* value = stack::push(abs_cell_at(block, i));
    Cell* result = stack::alloc_slot();
    result->header = TYPE_UNSET;
    // Each matching value is replaced in place by its copy; the type filter is passed on only for
    // deep copies.
    Cell* copy = actions::copy(value, result, nullptr, deep, deep ? kind : nullptr);
    *abs_cell_at(block, i) = *copy;
    stack::pop(2);
  }
}

// The value and the block cell are both copied before the allocation: the collection it may run
// moves buffers, and either cell may lie in one (a block held in a block, a reference slot).
Cell* append_cell(Cell* block, const Cell* value) {
  const Cell v = *value;
  Cell target = *block;
  Cell* c = alloc_tail(&target);
  *c = v;
  if (type_of(&target) != TYPE_HASH) return c;
  // Indexing may move the buffer: the new cell is found again at the tail.
  const CellRoot keep(target);
  const i32 at = cells(&target) - 1;
  hash::index_inserted(&target, at, 1);
  return first(&target) + at;
}

// As in append_cell, both cells are copied first: each cell appended may collect.
Cell* append_all(Cell* target, Cell* source) {
  Cell to = *target;
  const Cell from = *source;
  // A head past the tail gives a negative length, which is treated as nothing to append.
  const i32 n = length_from_head(&from) < 0 ? 0 : length_from_head(&from);
  const i32 head = static_cast<i32>(from.data1);
  for (i32 i = 0; i < n; ++i) {
    const Cell v = *abs_cell_at(&from, head + i);
    *alloc_tail(&to) = v;
  }
  if (type_of(&to) == TYPE_HASH) {
    const CellRoot keep(to);
    // All n new cells are indexed with one call, starting at the old tail.
    hash::index_inserted(&to, cells(&to) - n, n);
  }
  return target;
}

// As in append_cell, both cells are copied first. Only the advance writes to the block cell after
// the allocation: a caller that asks for it keeps the cell where nothing moves it (the stack).
Cell* insert_value(Cell* block, const Cell* value, bool advance, bool at_start) {
  const Cell v = *value;
  head_cell(block);
  Cell target = *block;
  const i32 at = at_start ? 0 : static_cast<i32>(target.data1);
  const i32 n = cells(&target);
  addr_t b = memory::buffer_of(target.data2);
  // When the buffer is full, it grows to room for 2 * (n + 1) cells.
  if (memory::buffer(b)->tail + 16 > memory::data_end(b)) {
    b = memory::expand_series_copy(b, static_cast<i32>(2 * (static_cast<u32>(n) + 1) * 16));
  }
  Cell* base = first(&target);
  // The cells from `at` onward are shifted up by one: with 3 cells and at = 1, cells 1 and 2 move
  // to 2 and 3.
  std::memmove(base + at + 1, base + at, static_cast<size_t>(n - at) * 16);
  base[at] = v;
  buf(&target)->tail += 16;
  if (advance) block->data1 = block->data1 + 1;
  if (type_of(&target) == TYPE_HASH) {
    const CellRoot keep(target);
    hash::index_inserted(&target, at, 1);
  }
  return block;
}

// Each value is inserted with advance, so the head moves past it and the next value lands after
// it, keeping the source order.
Cell* insert_all(Cell* target, Cell* source) {
  const i32 n = length_from_head(source) < 0 ? 0 : length_from_head(source);
  const i32 head = static_cast<i32>(source->data1);
  for (i32 i = 0; i < n; ++i) {
    const Cell v = *abs_cell_at(source, head + i);
    insert_value(target, &v, true, false);
  }
  return target;
}

// The current argument is inserted at the head of the block cell just below the arguments, and
// that head is advanced.
void insert_top() { insert_value(stack::arguments() - 1, stack::arguments(), true, false); }

// The second argument is appended to the first, and the first is returned.
Cell* append_arg() {
  append_cell(stack::arguments(), stack::arguments() + 1);
  return stack::arguments();
}

void append_top() { append_cell(stack::arguments() - 1, stack::arguments()); }

// Keys are compared with op 12 using the key type's compare entry, and a type without one never
// matches. The result is the cell after the first match, or none when the match is the last cell.
Cell* select_key(Cell* block, Cell* key) {
  const auto compare = datatype::row(type_of(key)).compare;
  Cell* tail = tail_cell(block);
  for (Cell* c = head_cell(block); c < tail; ++c) {
    if (compare && compare(key, c, 12) == 0) return c + 1 < tail ? c + 1 : &constants::none_value;
  }
  return &constants::none_value;
}

// Any word type matches. Strict mode compares raw symbols; otherwise resolved symbols are
// compared.
Cell* select_word(Cell* block, const Cell* word, bool strict) {
  const auto canonical = [strict](u32 symbol) {
    return strict ? static_cast<i32>(symbol) : symbol_table::resolve(static_cast<i32>(symbol));
  };
  const i32 wanted = canonical(word->data2);
  Cell* tail = tail_cell(block);
  for (Cell* c = head_cell(block); c < tail; ++c) {
    if (word_type_q(type_of(c)) && canonical(c->data2) == wanted) {
      return c + 1 < tail ? c + 1 : &constants::none_value;
    }
  }
  return &constants::none_value;
}

// Only the first match is removed. The search starts at the first cell or at the head, and the
// cells after the match shift down by one. The result tells whether the removed index was at or
// before the head index.
bool remove_key(Cell* block, Cell* key, bool from_start) {
  const auto compare = datatype::row(type_of(key)).compare;
  Cell* tail = tail_cell(block);
  Cell* start = from_start ? first(block) : head_cell(block);
  for (Cell* c = start; c < tail; ++c) {
    if (!compare || compare(key, c, 12) != 0) continue;
    const i32 index = static_cast<i32>(c - first(block));
    std::memmove(c, c + 1, static_cast<size_t>(tail - c - 1) * 16);
    buf(block)->tail -= 16;
    unindex_removed(block, index, 1);
    return index <= static_cast<i32>(block->data1);
  }
  return false;
}

}  // namespace zel::block

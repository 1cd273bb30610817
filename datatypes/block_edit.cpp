// insert, append, change, take, swap, trim and copy of block!.
#include "datatypes/block_edit.h"

#include <cstring>
#include <vector>

#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/hash.h"
#include "datatypes/series.h"
#include "datatypes/series_edit.h"
#include "datatypes/series_errors.h"
#include "datatypes/series_owner.h"
#include "runtime/cycle_stack.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/series.h"
#include "runtime/stack.h"

namespace zel::block_edit {

namespace {

using owner::Event;

i32 cells_of(const Cell* b) { return series::abs_length_q(b); }
Cell* at(const Cell* b, i32 i) { return block::abs_cell_at(b, i); }

// The cells a value contributes: those of a block from its head (unless only), else itself.
i32 cells_given(Cell* value, bool only) {
  if (!block::any_block_q(type_of(value)) || only) return 1;
  series::clamp_head(value);
  return cells_of(value) - series::head_index(value);
}

// Copies `n` cells of the value (its cells from the head, or the value itself) out of their
// buffer; called after every allocation of the action, so nothing can move them afterwards.
std::vector<Cell> source_cells(Cell* value, i32 n, bool single) {
  if (single) return {*value};
  const Cell* first = at(value, series::head_index(value));
  return std::vector<Cell>(first, first + n);
}

i64 checked_total(i64 part, i64 dup, i64 current) {
  const i64 total = part * dup;
  if (total > INT32_MAX || (current + total) * 16 > 0x7FFFFFF0) series_errors::no_memory();
  return total;
}

}  // namespace

bool deep_copied_q(u32 t) {
  switch (t) {
    case TYPE_BLOCK: case TYPE_PAREN: case TYPE_HASH: case TYPE_PATH: case TYPE_LIT_PATH:
    case TYPE_SET_PATH: case TYPE_GET_PATH: case TYPE_STRING: case TYPE_FILE: case TYPE_URL:
    case TYPE_TAG: case TYPE_EMAIL: case TYPE_REF: case TYPE_BINARY: case TYPE_VECTOR:
    case TYPE_IMAGE:
      return true;
    default:
      return false;
  }
}

namespace {

// An insert's counts and place, read from the series and the value as they are now.
struct InsertPlan {
  i32 part;    // cells of the value taken
  i32 length;  // cells of the series
  i32 point;   // where they go
  i64 total;   // cells added (part times dup)
};

InsertPlan plan_insert(Cell* series, Cell* value, const InsertArgs& args) {
  const i32 n = cells_given(value, args.only);
  series::clamp_head(series);
  const i32 length = cells_of(series);
  InsertPlan p{(args.part < 0 || args.part > n) ? n : args.part, length,
               args.append ? length : series::head_index(series), 0};
  p.total = checked_total(p.part, args.dup < 1 ? 1 : args.dup, length);
  return p;
}

// A change's counts and place, read from the series and the value as they are now.
struct ChangePlan {
  i32 n;         // cells of the value
  i32 length;    // cells of the series
  i32 head;      // where the change starts
  i64 total;     // cells written (n times dup)
  i32 replaced;  // cells replaced
};

ChangePlan plan_change(Cell* series, Cell* value, const InsertArgs& args) {
  ChangePlan p{cells_given(value, args.only), 0, 0, 0, 0};
  series::clamp_head(series);
  p.length = cells_of(series);
  p.head = series::head_index(series);
  const i32 avail = p.length - p.head;
  p.total = static_cast<i64>(p.n) * (args.dup < 1 ? 1 : args.dup);
  p.replaced = static_cast<i32>(args.part >= 0 ? (args.part < avail ? args.part : avail)
                                               : (p.total < avail ? p.total : avail));
  return p;
}

// An append of one value to a block that no owner watches and that has room for it: the cell is
// written at the tail in place. Anything else takes the general path.
bool append_in_place(Cell* series, const Cell* value, const InsertArgs& args) {
  if (!args.append || args.part >= 0 || args.dup > 1 || type_of(series) == TYPE_HASH ||
      (block::any_block_q(type_of(value)) && !args.only)) {
    return false;
  }
  const addr_t b = memory::buffer_of(series->data2);
  SeriesBuffer* s = memory::buffer(b);
  if ((s->flags & series_flag::owned) != 0 || s->tail + sizeof(Cell) > memory::data_end(b)) {
    return false;
  }
  *arena::as<Cell>(s->tail) = *value;
  s->tail += sizeof(Cell);
  series->data1 = 0;
  return true;
}

}  // namespace

Cell* insert(Cell* series, Cell* value, const InsertArgs& args) {
  if (append_in_place(series, value, args)) return series;
  const bool single = !block::any_block_q(type_of(value)) || args.only;
  const bool append = args.append;
  if (cells_given(value, args.only) == 0) return series;
  InsertPlan p = plan_insert(series, value, args);
  if (owner::check(series, append ? Event::append : Event::insert, value, p.point,
                   static_cast<i32>(p.total))) {
    p = plan_insert(series, value, args);
  }
  series_edit::reserve(series, static_cast<u64>(p.length + p.total) * 16, args.dup < 5);
  if (p.part > 0) {
    const Cell one = *value;  // a single value needs no staging buffer
    const std::vector<Cell> cells =
        single ? std::vector<Cell>{} : source_cells(value, p.part, false);
    Cell* base = at(series, 0);
    std::memmove(base + p.point + p.total, base + p.point,
                 static_cast<size_t>(p.length - p.point) * 16);
    std::memcpy(base + p.point, single ? &one : cells.data(), static_cast<size_t>(p.part) * 16);
    if (p.total > p.part) {
      memory::fill_pattern(arena::address_of(base + p.point), p.part * 16,
                           static_cast<i32>(p.total / p.part));
    }
    block::set_length(series, p.length + static_cast<i32>(p.total));
    if (type_of(series) == TYPE_HASH) {
      hash::index_inserted(series, p.point, static_cast<i32>(p.total));
    }
  }
  owner::check(series, append ? Event::appended : Event::inserted, value, p.point,
               static_cast<i32>(p.total));
  series->data1 = append ? 0 : static_cast<u32>(p.point + p.total);
  return series;
}

Cell* change(Cell* series, Cell* value, const InsertArgs& args) {
  const bool single = !block::any_block_q(type_of(value)) || args.only;
  ChangePlan p = plan_change(series, value, args);
  if (owner::check(series, Event::change, nullptr, p.head, p.replaced)) {
    p = plan_change(series, value, args);
  }
  checked_total(p.n, args.dup < 1 ? 1 : args.dup, p.length - p.replaced);
  const i64 new_length = p.length - p.replaced + p.total;
  series_edit::reserve(series, static_cast<u64>(new_length) * 16, false);
  const std::vector<Cell> cells = source_cells(value, p.n, single);
  Cell* base = at(series, 0);
  std::memmove(base + p.head + p.total, base + p.head + p.replaced,
               static_cast<size_t>(p.length - p.head - p.replaced) * 16);
  if (p.n > 0) {
    std::memcpy(base + p.head, cells.data(), static_cast<size_t>(p.n) * 16);
    memory::fill_pattern(arena::address_of(base + p.head), p.n * 16,
                         static_cast<i32>(p.total / p.n));
  }
  block::set_length(series, static_cast<i32>(new_length));
  if (type_of(series) == TYPE_HASH) {
    hash::index_replaced(series, p.head, p.replaced, static_cast<i32>(p.total));
  }
  owner::check(series, Event::changed, nullptr, p.head, static_cast<i32>(p.total));
  series->data1 = static_cast<u32>(p.head + p.total);
  return series;
}

Cell* take(Cell* series, Cell* part, bool deep, bool last) {
  Cell* result = stack::alloc_slot();
  result->header = TYPE_UNSET;
  const series_edit::Taken taken = series_edit::take(series, part, last, result);
  if (taken.none) return cell::set_type(result, TYPE_NONE);
  if (deep) {
    for (i32 i = 0; i < taken.count; ++i) {
      if (!deep_copied_q(type_of(at(result, i)))) continue;
      Cell* element = stack::push(at(result, i));
      Cell* slot = stack::alloc_slot();
      slot->header = TYPE_UNSET;
      Cell* made = actions::copy(element, slot, nullptr, true, nullptr);
      *at(result, i) = *made;
      stack::pop(2);
    }
  }
  if (taken.whole && taken.count == 1) *result = *at(result, 0);
  return result;
}

Cell* swap(Cell* series1, Cell* series2) {
  if (!block::any_block_q(type_of(series2))) series_errors::invalid_arg(series2);
  if (series::at_tail_q(series1) || series::at_tail_q(series2)) return series1;
  const i32 h1 = series::head_index(series1);
  const i32 h2 = series::head_index(series2);
  const bool told1 = owner::check(series1, Event::swap, nullptr, h1, 1);
  const bool told2 = owner::check(series2, Event::swap, nullptr, h2, 1);
  // the owners' handlers may have cut a block below its head
  if ((told1 || told2) && (series::at_tail_q(series1) || series::at_tail_q(series2))) {
    return series1;
  }
  const Cell a = *at(series1, h1);
  *at(series1, h1) = *at(series2, h2);
  *at(series2, h2) = a;
  if (type_of(series1) == TYPE_HASH) hash::index_changed(series1, h1, 1);
  if (type_of(series2) == TYPE_HASH) hash::index_changed(series2, h2, 1);
  owner::check(series1, Event::swaped, nullptr, h1, 1);
  owner::check(series2, Event::swaped, nullptr, h2, 1);
  return series1;
}

Cell* trim(Cell* series, const TrimArgs&) {
  series::clamp_head(series);
  const i32 first = series::head_index(series);
  // the owner's handler may have cut the block below the head
  if (owner::check(series, Event::trim, nullptr, first, 0)) series::clamp_head(series);
  const i32 head = series::head_index(series);
  const i32 length = cells_of(series);
  i32 kept = head;
  for (i32 i = head; i < length; ++i) {
    if (type_of(at(series, i)) == TYPE_NONE) continue;
    if (kept != i) *at(series, kept) = *at(series, i);
    ++kept;
  }
  block::set_length(series, kept);
  owner::check(series, Event::trimmed, nullptr, head, 0);
  return series;
}

Cell* copy(Cell* series, Cell* result, Cell* part, bool deep, Cell* types) {
  series::copy(series, result, part, false, nullptr);
  const bool typed = stack::present_q(types);
  if (!deep && !typed) return result;
  if (type_of(result) == TYPE_HASH) cell::set_type(result, TYPE_BLOCK);
  if (deep) {
    if (cycles::find_q(series->data2)) {
      cycles::reset();
      fire(ErrorCategory::internal, internal_error::no_cycle);
    }
    cycles::push(series->data2);
  }
  const i32 n = cells_of(result);
  if (typed) {
    block::copy_typed_series(result, 0, n, 1, deep, types);
  } else {
    for (i32 i = 0; i < n; ++i) {
      if (!deep_copied_q(type_of(at(result, i)))) continue;
      const u32 header = at(result, i)->header;
      Cell* element = stack::push(at(result, i));
      Cell* slot = stack::alloc_slot();
      slot->header = TYPE_UNSET;
      Cell* made = actions::copy(element, slot, nullptr, true, nullptr);
      made->header = header;
      *at(result, i) = *made;
      stack::pop(2);
    }
  }
  if (deep) cycles::pop();
  return result;
}

}  // namespace zel::block_edit

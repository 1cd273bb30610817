// sort of block!: the record comparison and the action.
#include "datatypes/block_sort.h"

#include <cstddef>
#include <utility>

#include "datatypes/actions.h"
#include "datatypes/block.h"
#include "datatypes/integer.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/series_compare.h"
#include "datatypes/series_owner.h"
#include "datatypes/series_sort.h"
#include "datatypes/sort_callback.h"
#include "runtime/memory.h"
#include "runtime/series.h"
#include "runtime/sort.h"
#include "runtime/stack.h"

namespace zel::block_sort {

namespace {

// Values that cannot be compared (-2) are ordered by the difference of their type ids, so mixed
// values group by datatype.
i32 compare_cells(Cell* a, Cell* b, i32 op) {
  const i32 r = series_compare::values(a, b, op);
  if (r == -2) return static_cast<i32>(type_of(a)) - static_cast<i32>(type_of(b));
  return r;
}

// Builds the callback's argument. Without /all it is the record's key cell; with /all it is a new
// block holding `record` cells copied from `index`. The output cell is marked unset before the
// copy.
void make_argument(Cell* series, i32 index, i32 record, bool whole, Cell* out) {
  if (!whole) {
    *out = *block::abs_cell_at(series, index);
    return;
  }
  out->header = TYPE_UNSET;
  const addr_t node = series::copy_part(series->data2, index, record);
  *out = Cell{TYPE_BLOCK, 0, node, 0};
}

bool function_q(const Cell* c) { return type_of(c) == TYPE_FUNCTION; }

// The comparison of records keyed on one integer! field: the generic comparison's results for
// two integers, without its dispatch, so the engine orders them exactly as it would.
i32 compare_integer_records(const void* a, const void* b, u32, u32 flags) {
  // `flags >> 2` is the key field's offset within a record. /reverse swaps the operands, so the
  // ordering flips.
  const Cell* x = static_cast<const Cell*>(a) + (flags >> 2);
  const Cell* y = static_cast<const Cell*>(b) + (flags >> 2);
  if (flags & series_sort::kReverse) std::swap(x, y);
  const i32 l = integer::get(x);
  const i32 r = integer::get(y);
  return l < r ? -1 : (l > r ? 1 : 0);
}

// Whether every record's key field holds an integer!.
bool integer_keys_q(const Cell* first, u32 records, i32 size, u32 flags) {
  // /all compares every field, so the integer-only shortcuts do not apply.
  if (flags & series_sort::kWholeRecords) return false;
  const Cell* key = first + (flags >> 2);
  for (u32 i = 0; i < records; ++i, key += size) {
    if (type_of(key) != TYPE_INTEGER) return false;
  }
  return true;
}

}  // namespace

// With /all, `flags >> 2` is the field count, and the first field that differs decides the order.
// Otherwise it is the key field's index.
i32 compare_records(const void* a, const void* b, u32 op, u32 flags) {
  Cell* x = const_cast<Cell*>(static_cast<const Cell*>(a));
  Cell* y = const_cast<Cell*>(static_cast<const Cell*>(b));
  if (flags & series_sort::kReverse) std::swap(x, y);
  if (flags & series_sort::kWholeRecords) {
    const u32 fields = flags >> 2;
    for (u32 i = 0; i < fields; ++i) {
      const i32 r = compare_cells(x + i, y + i, static_cast<i32>(op));
      if (r != 0) return r;
    }
    return 0;
  }
  const u32 field = flags >> 2;
  return compare_cells(x + field, y + field, static_cast<i32>(op));
}

// Clamps the head, then sorts from the head to the tail, or over the /part range. If /part is
// refused or the range is empty, the series is returned unchanged. The owner may shorten the range
// before sorting.
Cell* sort(Cell* series, const SortArgs& args) {
  series::clamp_head(series);
  i32 head = series::head_index(series);
  i32 length = series::abs_length_q(series) - head;
  if (!series_sort::apply_part(series, head, length, args.part) || length == 0) return series;
  const bool by_function = stack::present_q(args.comparator) && function_q(args.comparator);
  i32 size;
  const u32 flags = series_sort::record_flags(length, args, by_function, size);
  if (owner::check(series, owner::Event::sort, nullptr, head, 0)) {
    length = series_sort::left_after_owner(series, head, length);
  }
  // A trailing partial record, with fewer than `size` cells, is left unsorted in place.
  const u32 records = static_cast<u32>(length / size);
  if (by_function) {
    sort_callback::sort(sort_callback::Job{series, args.comparator, head, static_cast<i32>(records),
                                           size, args.all, args.reverse, args.stable,
                                           &make_argument});
  } else {
    const u32 op = args.case_ ? actions::CASE_SORT : actions::SORT;
    Cell* first = block::abs_cell_at(series, head);
    // Records are measured in bytes at 16 bytes per cell.
    const u32 width = static_cast<u32>(size) * 16;
    if (!integer_keys_q(first, records, size, flags)) {
      series_sort::run(first, records, width, op, flags, args.stable, &compare_records);
    } else if (args.stable) {
      series_sort::run(first, records, width, op, flags, true, &compare_integer_records);
    } else {
      // The unstable integer path sorts on one word per record: the key cell's `data2`, as a byte
      // offset within the record.
      const u32 key = (flags >> 2) * 16 + static_cast<u32>(offsetof(Cell, data2));
      sort::quick_by_key(first, records, width, key, (flags & series_sort::kReverse) != 0);
    }
  }
  // The owner is told once the cells are in their new order.
  owner::check(series, owner::Event::sorted, nullptr, head, 0);
  return series;
}

}  // namespace zel::block_sort

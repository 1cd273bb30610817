// Sort refinements and the engine run shared by block! and string!.
#include "datatypes/series_sort.h"

#include "datatypes/series.h"
#include "datatypes/series_errors.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::series_sort {

// Without /part the range stays. A negative count selects units before the head: head 5 with -3
// moves the head to 2 and gives length 3. A range that would start before index 0 sets the head to
// 0 and ends the sort. A positive count only ever shortens the length.
bool apply_part(Cell* series, i32& head, i32& length, Cell* part) {
  if (!stack::present_q(part)) return true;
  const i32 count = series::part_count(series, part);
  if (count < 0) {
    if (head + static_cast<i64>(count) < 0) {
      series->data1 = 0;
      return false;
    }
    head += count;
    series->data1 = static_cast<u32>(head);
    length = -count;
  } else if (count < length) {
    length = count;
  }
  return true;
}

i32 left_after_owner(const Cell* series, i32 head, i32 length) {
  const i32 left = series::abs_length_q(series) - head;
  // Clamped to between 0 and the length asked for.
  return left < 0 ? 0 : (left < length ? left : length);
}

// The /skip size must be from 1 to the length and divide it; /all without /skip is a bad-refines
// error. /all sets bit 1 and puts the size in bits 2 and up. An integer /compare needs /skip
// without /all, and its 1-based offset is stored 0-based: skip 3 with compare 2 puts 1 << 2.
u32 record_flags(i32 length, const SortArgs& args, bool by_function, i32& size) {
  size = 1;
  if (stack::present_q(args.skip)) {
    if (type_of(args.skip) != TYPE_INTEGER) series_errors::invalid_refine_arg("skip", args.skip);
    size = static_cast<i32>(args.skip->data2);
    if (size < 1 || size > length || length % size != 0) {
      series_errors::invalid_refine_arg("skip", args.skip);
    }
  } else if (args.all) {
    series_errors::bad_refines();
  }
  u32 flags = args.reverse ? kReverse : 0;
  if (args.all) flags |= kWholeRecords | (static_cast<u32>(size) << 2);
  if (stack::present_q(args.comparator) && !by_function) {
    if (type_of(args.comparator) != TYPE_INTEGER) {
      series_errors::invalid_refine_arg("compare", args.comparator);
    }
    if (!stack::present_q(args.skip) || args.all) series_errors::bad_refines();
    const i32 offset = static_cast<i32>(args.comparator->data2);
    if (offset < 1 || offset > size) series_errors::out_of_range(args.comparator);
    flags |= static_cast<u32>(offset - 1) << 2;
  }
  return flags;
}

void run(void* base, u32 records, u32 width, u32 context, u32 flags, bool stable,
         sort::Compare compare) {
  // The quick engine reports no status; only the merge can fail, as too-long or no-memory.
  if (!stable) {
    sort::quick(base, records, width, context, flags, compare);
    return;
  }
  const sort::Status status = sort::merge(base, records, width, context, flags, compare);
  if (status == sort::Status::too_long) fire(ErrorCategory::script, script_error::too_long);
  if (status == sort::Status::no_memory) series_errors::no_memory();
}

}  // namespace zel::series_sort

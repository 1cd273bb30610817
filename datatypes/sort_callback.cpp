// Sorting a series through a comparator function, over a permutation of record indexes.
#include "datatypes/sort_callback.h"
#include "datatypes/sort_callback_probe.h"

#include <cstring>
#include <numeric>
#include <vector>

#include "datatypes/evaluator_calls.h"
#include "datatypes/series.h"
#include "datatypes/series_errors.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/sort.h"
#include "runtime/stack.h"

namespace zel::sort_callback {

namespace {

// The language's own call of a comparator function: the answer is left on the stack.
Cell* call_comparator(Cell* function, Cell* first, Cell* second) {
  // The call's result is pushed, so the comparator's answer is a stack cell. compare_indexes reads
  // it and then pops it along with anything else the call left.
  const Cell result = evaluator_calls::call(function, "compare", {first, second}, 4);
  return stack::push(&result);
}

// The caller compare_indexes uses. probe::set_caller replaces it.
Caller installed = call_comparator;
// The engine's comparator receives no context, so compare_indexes reads its job through this
// pointer.
const Job* current = nullptr;  // the innermost running sort (a comparator may sort too)

// `a` and `b` point at u32 record numbers in the permutation. Each becomes a unit index, first + n
// * record; for example, first 2, record 3 and number 1 give unit 5.
i32 compare_indexes(const void* a, const void* b, u32, u32) {
  const Job& job = *current;
  const u32 ia = *static_cast<const u32*>(a);
  const u32 ib = *static_cast<const u32*>(b);
  const i32 record_a = job.first + static_cast<i32>(ia) * job.record;
  const i32 record_b = job.first + static_cast<i32>(ib) * job.record;
  const i32 depth = stack::size();
  // Both argument slots are made before either is filled, and each is marked unset until
  // make_argument writes it.
  Cell* arg_a = stack::alloc_slot();
  arg_a->header = TYPE_UNSET;
  Cell* arg_b = stack::alloc_slot();
  arg_b->header = TYPE_UNSET;
  // A comparator that shortened the series meets none! for records that are gone.
  const i32 length = series::abs_length_q(job.series);
  // A record is passed only if it still lies wholly within the current length.
  if (record_a + job.record <= length) {
    job.make_argument(job.series, record_a, job.record, job.whole, arg_a);
  } else {
    arg_a->header = TYPE_NONE;
  }
  if (record_b + job.record <= length) {
    job.make_argument(job.series, record_b, job.record, job.whole, arg_b);
  } else {
    arg_b->header = TYPE_NONE;
  }
  // callback(a, b) > 0 puts a after b: the function is asked whether b comes first (with
  // /reverse, whether a does).
  Cell* result = job.reverse ? installed(job.function, arg_a, arg_b)
                             : installed(job.function, arg_b, arg_a);
  // The sign is read before the pop, which discards the result cell.
  const i32 sign = sign_of(result);
  // Pops the two argument slots, the result, and whatever the caller left above them.
  stack::pop(stack::size() - depth);
  return sign;
}

// Installs a job as `current` and puts back the previous one when the scope ends. A sort run from
// inside a comparator therefore returns control to the outer job.
class CurrentJob {
 public:
  explicit CurrentJob(const Job* job) : saved_(current) { current = job; }
  ~CurrentJob() { current = saved_; }
  CurrentJob(const CurrentJob&) = delete;
  CurrentJob& operator=(const CurrentJob&) = delete;

 private:
  const Job* saved_;
};

void apply_order(const Job& job, const std::vector<u32>& order) {
  // The element width in bytes, from the series' unit shift.
  const u32 unit = 1u << series::unit_shift_of(job.series);
  // Computed in 64 bits so that first + records * record cannot overflow.
  const i64 end = static_cast<i64>(job.first) + static_cast<i64>(job.records) * job.record;
  // If the series no longer covers the sorted range, it is left unchanged.
  if (end > series::abs_length_q(job.series)) return;
  const u32 record_bytes = static_cast<u32>(job.record) * unit;
  const addr_t base = series::first_of(job.series) + static_cast<u32>(job.first) * unit;
  // The sorted copy is built outside the arena. Slot k receives the record the permutation places
  // at k.
  std::vector<u8> sorted(static_cast<size_t>(job.records) * record_bytes);
  for (size_t k = 0; k < order.size(); ++k) {
    std::memcpy(sorted.data() + k * record_bytes, arena::at(base + order[k] * record_bytes),
                record_bytes);
  }
  // Copied back in one move, starting at the first sorted record.
  std::memcpy(arena::at(base), sorted.data(), sorted.size());
}

}  // namespace

// A null caller puts back call_comparator.
void probe::set_caller(Caller caller) { installed = caller ? caller : call_comparator; }

i32 sign_of(const Cell* result) {
  switch (type_of(result)) {
    // true gives 1 and false gives -1.
    case TYPE_LOGIC: return result->data1 == 1 ? 1 : -1;
    case TYPE_INTEGER: {
      const i32 v = static_cast<i32>(result->data2);
      return v > 0 ? 1 : (v < 0 ? -1 : 0);
    }
    case TYPE_FLOAT: {
      double d;
      const u64 bits = static_cast<u64>(result->data2) | (static_cast<u64>(result->data3) << 32);
      std::memcpy(&d, &bits, sizeof d);
      // NaN fails both tests and so gives 0. For example, -7 as an integer or -0.5 as a float
      // gives -1.
      return d > 0.0 ? 1 : (d < 0.0 ? -1 : 0);
    }
    // Values of other types fall to the default and count as 1.
    case TYPE_NONE: return -1;
    default: return 1;
  }
}

void sort(const Job& job) {
  // Zero or one record has no order to change, and the comparator is never called.
  if (job.records < 2) return;
  std::vector<u32> order(static_cast<size_t>(job.records));
  // Starts from the identity permutation 0, 1, ..., records-1. The engine reorders these u32
  // numbers, hence the element size of 4.
  std::iota(order.begin(), order.end(), 0u);
  const CurrentJob scope(&job);
  if (job.stable) {
    const sort::Status status =
        sort::merge(order.data(), static_cast<u32>(job.records), 4, 0, 0, &compare_indexes);
    // Only the merge sort reports a status: too_long raises a script error and no_memory raises a
    // memory error.
    if (status == sort::Status::too_long) fire(ErrorCategory::script, script_error::too_long);
    if (status == sort::Status::no_memory) series_errors::no_memory();
  } else {
    sort::quick(order.data(), static_cast<u32>(job.records), 4, 0, 0, &compare_indexes);
  }
  // The permutation is applied only after the engine has finished every comparison.
  apply_order(job, order);
}

}  // namespace zel::sort_callback

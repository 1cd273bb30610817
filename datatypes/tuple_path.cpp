// tuple!: byte access by path and the reversal of its leading bytes.
#include "datatypes/action_entries.h"
#include "datatypes/integer.h"
#include "datatypes/names.h"
#include "datatypes/registry.h"
#include "datatypes/tuple.h"
#include "datatypes/tuple_actions.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::tuple::action {

namespace {

// Raises script invalid-type, with the datatype! value of the offending cell's type as its
// argument.
[[noreturn]] void invalid_type(const Cell* c) {
  const Cell type = datatype::value(type_of(c));
  fire(ErrorCategory::script, script_error::invalid_type, &type);
}

// Raises script out-of-range, with n wrapped in an integer! cell built directly from its fields.
[[noreturn]] void out_of_range(i32 n) {
  const Cell i{TYPE_INTEGER, 0, static_cast<u32>(n), 0};
  fire(ErrorCategory::script, script_error::out_of_range, &i);
}

[[noreturn]] void invalid_refine_arg(const char* refinement, const Cell* value) {
  const Cell r = names::word(refinement, TYPE_REFINEMENT);
  const Cell v = *value;
  fire(ErrorCategory::script, script_error::invalid_refine_arg, &r, &v);
}

// Returns the integer argument of a refinement. When the argument is not an integer!, raises
// invalid-refine-arg naming the refinement.
i32 integer_refinement(const char* refinement, const Cell* value) {
  if (type_of(value) != TYPE_INTEGER) invalid_refine_arg(refinement, value);
  return integer::get(value);
}

// Swaps two runs of size bytes, one byte at a time. reverse passes only runs that do not overlap.
void swap_groups(Cell* t, int first, int second, int size) {
  for (int k = 0; k < size; ++k) {
    const u8 b = byte_at(t, first + k);
    set_byte(t, first + k, byte_at(t, second + k));
    set_byte(t, second + k, b);
  }
}

}  // namespace

Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs&) {
  if (type_of(element) != TYPE_INTEGER) invalid_type(element);
  const i32 index = integer::get(element);
  // A null value means a read, which is handed to pick with the one-based index.
  if (value == nullptr) return actions::pick(parent, index, element);
  if (type_of(value) != TYPE_INTEGER && type_of(value) != TYPE_NONE) invalid_type(value);
  const int length = length_of(parent);
  if (index < 1 || index > length) fire(ErrorCategory::script, script_error::out_of_range);
  if (type_of(value) == TYPE_INTEGER) {
    const i32 n = integer::get(value);
    // Clamps to one byte: 300 stores 255 and -5 stores 0.
    set_byte(parent, index - 1, static_cast<u8>(n < 0 ? 0 : (n > 255 ? 255 : n)));
    return value;
  }
  // none! cuts the tuple at index. Bytes from index-1 on are zeroed, and the length becomes
  // index-1 but never less than kMinLength. So with length 4 and index 2, one byte is kept unless
  // kMinLength is larger.
  for (int i = index - 1; i < length; ++i) set_byte(parent, i, 0);
  set_length(parent, index - 1 < kMinLength ? kMinLength : index - 1);
  return value;
}

Cell* reverse(Cell* value, Cell* part, Cell* skip) {
  const int length = length_of(value);
  i32 n = length;
  if (stack::present_q(part)) {
    n = integer_refinement("part", part);
    if (n < 0) out_of_range(n);
  }
  // A /part beyond the length is clamped, so a part of 10 on a 4-byte tuple reverses all 4 bytes.
  const int count = n < length ? n : length;
  i32 size = 1;
  if (stack::present_q(skip)) {
    size = integer_refinement("skip", skip);
    // A skip equal to the counted bytes makes a single group, which reversal leaves unchanged.
    // This test runs before the size check, so a zero skip with a zero count also returns here.
    if (size == count) return value;
    if (size <= 0) out_of_range(size);
    if (size > count || count % size != 0) {
      const Cell s{TYPE_INTEGER, 0, static_cast<u32>(size), 0};
      invalid_refine_arg("skip", &s);
    }
  }
  const int groups = count / size;
  // Swaps group g with its mirror. With count 6 and skip 2 there are 3 groups and only groups 0
  // and 2 swap, so 1.2.3.4.5.6 becomes 5.6.3.4.1.2. Bytes past count are untouched.
  for (int g = 0; g < groups / 2; ++g) swap_groups(value, g * size, (groups - 1 - g) * size, size);
  return value;
}

}  // namespace zel::tuple::action

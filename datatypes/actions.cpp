// The actions table, the dispatch errors and the generic comparison.
#include "datatypes/actions.h"

#include "datatypes/argument_checks.h"
#include "datatypes/block.h"
#include "datatypes/action_entries.h"
#include "runtime/fire.h"
#include "runtime/runtime_errors.h"

namespace zel::actions {

// Value-initialised, so every entry is null until `init` fills it.
Table table{};

// Always names the call's first argument (index 0), whichever argument held the value of the
// missing type. `fire` must not return here, because the function is declared noreturn.
void no_action(u32 type) {
  const Cell call = stack::get_call();
  const Cell type_value = datatype::value(type);
  const Cell argument = error::get_call_argument(0);
  fire(ErrorCategory::script, script_error::expect_arg, &call, &type_value, &argument);
}

// A step taken alone (null path) raises `bad-path-type2` with the element. Otherwise the cells
// from `copy_cells` are cut to `index + 1` when longer, and `bad-path-type` reports them. For
// example, with index 1 a four-cell path is reported as its first two cells.
action_fn::EvalPath get_action_ptr_path(Cell* parent, Cell* path, Cell* element, i32 index) {
  const action_fn::EvalPath fn = datatype::row(type_of(parent)).eval_path;
  if (fn) return fn;
  const Cell type_value = datatype::value(type_of(parent));
  if (path == nullptr) {
    const Cell e = *element;
    fire(ErrorCategory::script, script_error::bad_path_type2, &e, &type_value);
  }
  const Cell p = *path;
  Cell* cut = block::copy_cells(path, false, false);
  if (block::length_from_head(cut) > index + 1) block::set_length(cut, index + 1);
  const Cell c = *cut;
  fire(ErrorCategory::script, script_error::bad_path_type, &p, &type_value, &c);
}

// Logic, native, action, op, function and routine values are compared here without dispatch. A
// value of another type on the right gives -2, meaning not comparable. Logic answers the raw
// difference of `data1`, so only its sign counts. Every other type goes to its compare slot.
i32 compare_value(Cell* value1, Cell* value2, i32 op) {
  const u32 t1 = type_of(value1);
  const auto order = [](i32 a, i32 b) { return a < b ? -1 : (a > b ? 1 : 0); };
  switch (t1) {
    case TYPE_LOGIC:
      if (type_of(value2) != t1) return -2;
      return static_cast<i32>(value1->data1) - static_cast<i32>(value2->data1);
    case TYPE_NATIVE: case TYPE_ACTION: case TYPE_OP:
      if (type_of(value2) != t1) return -2;
      return order(static_cast<i32>(value1->data1), static_cast<i32>(value2->data1));
    case TYPE_FUNCTION: case TYPE_ROUTINE:
      if (type_of(value2) != t1) return -2;
      return order(static_cast<i32>(value1->data3), static_cast<i32>(value2->data3));
    default:
      return lookup<&ActionRow::compare>(t1)(value1, value2, op);
  }
}

// Calls the compare slot directly, without `compare_value`'s special cases. A -2 raises
// `invalid-compare` only for ordering operators. For `EQUAL` through `STRICT_EQUAL` and `SAME`
// through `FIND`, it counts as nonzero, so equality is false and `NOT_EQUAL` is true. `SORT` and
// `CASE_SORT` reach the default branch.
bool compare(Cell* value1, Cell* value2, i32 op) {
  const i32 r = lookup<&ActionRow::compare>(type_of(value1))(value1, value2, op);
  const bool equality = op <= STRICT_EQUAL || (op >= SAME && op <= FIND);
  if (r == -2 && !equality) {
    const Cell a = *value1;
    const Cell b = *value2;
    fire(ErrorCategory::script, script_error::invalid_compare, &a, &b);
  }
  switch (op) {
    case EQUAL: case STRICT_EQUAL: case SAME: case LITERAL_CASE: case LITERAL: case FIND:
      return r == 0;
    case NOT_EQUAL: return r != 0;
    case LESSER: return r < 0;
    case LESSER_EQUAL: return r <= 0;
    case GREATER: return r > 0;
    case GREATER_EQUAL: return r >= 0;
    default: runtime::error(runtime::kErrorNoSwitchMatch, 0);
  }
}

// Reads argument 1 as an index. Integers and chars give `data2`. A logic gives `2 - data1`, so
// `data1` 1 gives 1 and 0 gives 2. Any other type gives 0.
i32 get_index_argument() {
  const Cell* c = stack::argument(1);
  switch (type_of(c)) {
    case TYPE_INTEGER: case TYPE_CHAR: return static_cast<i32>(c->data2);
    case TYPE_LOGIC: return 2 - static_cast<i32>(c->data1);
    default: return 0;
  }
}

}  // namespace zel::actions

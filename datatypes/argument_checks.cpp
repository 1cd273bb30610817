// Argument type checks and the argument words of error reports.
#include "datatypes/argument_checks.h"

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/registry.h"
#include "datatypes/typeset.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::error {

namespace {

// The types whose spec block `get_call_argument` scans.
bool callable(u32 t) {
  return t == TYPE_NATIVE || t == TYPE_ACTION || t == TYPE_OP || t == TYPE_FUNCTION ||
         t == TYPE_ROUTINE;
}

// The spec entries counted as argument positions. Refinements are counted too, so a position after
// a refinement is shifted by one.
bool argument_word(u32 t) {
  return t == TYPE_WORD || t == TYPE_LIT_WORD || t == TYPE_GET_WORD || t == TYPE_REFINEMENT;
}

}  // namespace

// Returns the n-th argument word of the current call's spec. For example, n = 1 with spec [a /b c]
// gives /b. `n` is decremented only on argument words, because of the short-circuit. The anonymous
// word is returned in five cases: the call has no context, the word is not found, its context is
// on the stack, its value is not callable, or the spec has fewer than n + 1 argument words.
Cell get_call_argument(i32 n) {
  const Cell anon{TYPE_WORD, 0, stack::record.roles.anon, kNoWordIndex};
  const Cell call = stack::get_call();
  if (call.data1 == 0) return anon;
  const i32 i = context::find_word(call.data1, static_cast<i32>(call.data2), true);
  const Cell* owner = context::cell(call.data1);
  if (i < 0 || (owner->header & context::kOnStack)) return anon;
  const Cell fn = *context::value_at(call.data1, i);
  if (!callable(type_of(&fn))) return anon;
  const Cell spec{TYPE_BLOCK, 0, fn.data2, 0};
  const Cell* v = block::abs_cell_at(&spec, 0);
  for (i32 k = 0, m = block::length_from_head(&spec); k < m; ++k) {
    if (argument_word(type_of(v + k)) && n-- == 0) return v[k];
  }
  return anon;
}

// Copies both cells to locals and passes their addresses to `fire`.
void fire_bad_make_arg(const Cell* type, const Cell* spec) {
  const Cell t = *type;
  const Cell s = *spec;
  fire(ErrorCategory::script, script_error::bad_make_arg, &t, &s);
}

}  // namespace zel::error

namespace zel::typeset {

namespace {

// Reports the call, the `datatype!` of the rejected type, and the word at `position`.
[[noreturn]] void expect(u32 type, i32 position) {
  const Cell call = stack::get_call();
  const Cell datatype = datatype::value(type);
  const Cell argument = error::get_call_argument(position);
  fire(ErrorCategory::script, script_error::expect_arg, &call, &datatype, &argument);
}

}  // namespace

// Returns the argument unchanged when it passes, so a check can wrap the expression that yields
// it.
Cell* check_arg(const Cell* typeset, i32 position, Cell* argument) {
  const u32 t = type_of(argument);
  if (!has_q(typeset, t)) expect(t, position);
  return argument;
}

// A negative index is an absent refinement, which is not checked.
void check_arg_at(i32 index, const Cell* typeset, i32 position) {
  if (index < 0) return;
  check_arg(typeset, position, stack::argument(index));
}

// Checks only when the refinement cell's `data1` is nonzero. Otherwise any argument passes.
Cell* check_refinement_arg(const Cell* refinement, const Cell* typeset, i32 position,
                           Cell* argument) {
  if (refinement->data1 != 0) check_arg(typeset, position, argument);
  return argument;
}

// Rejects only unset values; any other type passes.
Cell* check_arg_set(i32 position, Cell* argument) {
  if (type_of(argument) == TYPE_UNSET) expect(TYPE_UNSET, position);
  return argument;
}

}  // namespace zel::typeset

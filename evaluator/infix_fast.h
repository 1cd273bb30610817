// The interpreter's in-place infix step: `left op right` done without a call frame when op is
// one of the integer-friendly operators (+ - * % and the seven comparisons), both operands are
// integer! and the right operand is a single integer literal or a word holding an integer.
// Every other case (other types, floats, whose equality is approximate, functions, parens, the
// tracer on) goes through the full call, which raises the errors; this step raises none.
#pragma once
#include "evaluator/code_access.h"
#include "evaluator/word_access.h"
#include "runtime/cell.h"

namespace zel::interpreter {

// The op! held by the word at `pos` of `code`, or null.
inline const Cell* infix_op(const Cell* code, i32 pos) {
  const Cell* next = cell_at(code, pos);
  if (type_of(next) != TYPE_WORD) return nullptr;
  const Cell* v = value_if_bound(next);
  return v != nullptr && type_of(v) == TYPE_OP ? v : nullptr;
}

bool infix_fast_integer(const Cell* op, Cell* left, const Cell* right);

// True for the operators infix_fast_integer can do in place.
bool infix_fast_op_q(const Cell* op);

// Writes the result over `left` and answers true when the step applies; else changes nothing.
inline bool infix_fast(const Cell* op, Cell* left, const Cell* right) {
  return type_of(left) == TYPE_INTEGER && infix_fast_integer(op, left, right);
}

// The integer actions add, subtract, multiply and remainder on two fetched integer! arguments
// (`action` the action! value, `left` its first argument and result cell), done in place as the
// integer actions do: only the value of the left cell changes. Answers false, changing nothing,
// when the result leaves 32 bits, the divisor is zero or for any other action or type; the
// action itself then runs and raises or widens.
bool integer_action_in_place(const Cell* action, Cell* left, const Cell* right);

// True for the actions integer_action_in_place can finish (add, subtract, multiply, remainder).
bool integer_action_q(const Cell* action);

}  // namespace zel::interpreter

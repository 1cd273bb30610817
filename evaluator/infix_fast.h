// The interpreter's in-place infix step: `left op right` done without a call frame when op is
// one of the integer-friendly operators (+ - * % and the seven comparisons), both operands are
// integer! and the right operand is a single integer literal or a word holding an integer.
// Every other case (other types, floats, whose equality is approximate, functions, parens, the
// tracer on) goes through the full call, which raises the errors; this step raises none.
#pragma once
#include <cstdint>

#include "evaluator/code_access.h"
#include "evaluator/fast_ops.h"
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

// What an operator does in place: integer math (`code` an arithmetic code of fast_ops.h), the
// remainder (whose errors belong to the full call), a comparison (`code` a comparison code of
// actions.h), or nothing.
struct InfixStep {
  enum Kind : u8 { none, math, remainder, compare } kind;
  i32 code;
};
InfixStep infix_step(const Cell* op);

// What an in-place step gives: an integer, another value (a comparison's logic!, the float! of
// a result leaving 32 bits), or nothing (a zero divisor, or no step: the full call must run).
enum class StepResult : u8 { declined, integer, other };

// The step done on the integers `a` and `b`: an integer result in *r, another in *other.
[[gnu::always_inline]] inline StepResult integer_step(InfixStep step, i32 a, i32 b, i32* r,
                                                      Cell* other) {
  switch (step.kind) {
    case InfixStep::remainder:
      if (b == 0 || (a == INT32_MIN && b == -1)) return StepResult::declined;  // the call raises
      *r = a % b;
      return StepResult::integer;
    case InfixStep::math: {
      const bool wide = step.code == actions::FAST_ADD        ? __builtin_add_overflow(a, b, r)
                        : step.code == actions::FAST_SUBTRACT ? __builtin_sub_overflow(a, b, r)
                                                              : __builtin_mul_overflow(a, b, r);
      if (!wide) return StepResult::integer;
      actions::integer_math(step.code, a, b, other);  // the float! result
      return StepResult::other;
    }
    case InfixStep::compare:
      *other = Cell{TYPE_LOGIC, actions::integer_compare(step.code, a, b) ? 1u : 0u, 0, 0};
      return StepResult::other;
    default: return StepResult::declined;
  }
}

// The step done on the integer `left` (replaced by the result) and the integer `b`; false,
// changing nothing, when the full call must run (a zero divisor, or no step).
[[gnu::always_inline]] inline bool apply_infix_step(InfixStep step, Cell* left, i32 b) {
  i32 r = 0;
  switch (integer_step(step, static_cast<i32>(left->data2), b, &r, left)) {
    case StepResult::integer: *left = Cell{TYPE_INTEGER, 0, static_cast<u32>(r), 0}; return true;
    case StepResult::other: return true;
    default: return false;
  }
}

// True for the operators infix_fast_integer can do in place.
bool infix_fast_op_q(const Cell* op);

// Writes the result over `left` and answers true when the step applies; else changes nothing.
inline bool infix_fast(const Cell* op, Cell* left, const Cell* right) {
  return type_of(left) == TYPE_INTEGER && infix_fast_integer(op, left, right);
}

// The action indexes of the boot definitions that integer_action_in_place finishes.
inline constexpr u32 kAdd = 11, kMultiply = 13, kRemainder = 16, kSubtract = 18;

// The integer actions add, subtract, multiply and remainder on two fetched integer! arguments
// (`action` the action! value, `left` its first argument and result cell), done in place as the
// integer actions do: only the value of the left cell changes. Answers false, changing nothing,
// when the result leaves 32 bits, the divisor is zero or for any other action or type; the
// action itself then runs and raises or widens. Inline: it finishes every operator whose right
// operand was evaluated.
inline bool integer_action_in_place(const Cell* action, Cell* left, const Cell* right) {
  if (type_of(left) != TYPE_INTEGER || type_of(right) != TYPE_INTEGER) return false;
  const i32 a = static_cast<i32>(left->data2), b = static_cast<i32>(right->data2);
  i32 r = 0;
  switch (action->data1) {
    case kAdd:
      if (__builtin_add_overflow(a, b, &r)) return false;
      break;
    case kSubtract:
      if (__builtin_sub_overflow(a, b, &r)) return false;
      break;
    case kMultiply:
      if (__builtin_mul_overflow(a, b, &r)) return false;
      break;
    case kRemainder:
      if (b == 0 || (a == INT32_MIN && b == -1)) return false;
      r = a % b;
      break;
    default: return false;
  }
  left->data2 = static_cast<u32>(r);
  return true;
}

// True for the actions integer_action_in_place can finish (add, subtract, multiply, remainder).
inline bool integer_action_q(const Cell* action) {
  if (type_of(action) != TYPE_ACTION) return false;
  const u32 index = action->data1;
  return index == kAdd || index == kSubtract || index == kMultiply || index == kRemainder;
}

}  // namespace zel::interpreter

// Operator fast paths: the inline integer and float cores, and the generic fall-back that runs
// the action's stack entry in a native frame named by the operator's word.
#include "datatypes/float.h"
#include "evaluator/fast_ops.h"

#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/integer.h"
#include "runtime/runtime_errors.h"
#include "runtime/stack.h"

namespace zel::actions {

// Raises the runtime no-switch-match error; every fast path calls it when an op or series code
// falls outside the set it handles.
void bad_code() { runtime::error(runtime::kErrorNoSwitchMatch, 0); }

namespace {

// Only an exact type match on both sides counts, so mixed integer and float operands take the
// generic path.
bool both(const Cell* a, const Cell* b, u32 type) {
  return type_of(a) == type && type_of(b) == type;
}

// Only add, subtract and multiply have an inline float core; or, and and xor on floats go to the
// action.
bool float_op_q(i32 op) { return op == FAST_ADD || op == FAST_SUBTRACT || op == FAST_MULTIPLY; }

void float_math(i32 op, const Cell* a, const Cell* b, Cell* out) {
  const double x = float_::get(a), y = float_::get(b);
  float_::make_at(out, op == FAST_ADD ? x + y : op == FAST_SUBTRACT ? x - y : x * y);
}

// The inline core of both operand kinds; false when the generic path must run.
bool inline_math(i32 op, const Cell* a, const Cell* b, Cell* out) {
  if (both(a, b, TYPE_INTEGER)) {
    integer_math(op, integer::get(a), integer::get(b), out);
    return true;
  }
  if (float_op_q(op) && both(a, b, TYPE_FLOAT)) {
    float_math(op, a, b, out);
    return true;
  }
  // Out-of-range codes, and the two excluded values inside the range, raise before any frame is
  // opened.
  if (op < FAST_ADD || op > FAST_XOR || op == 3 || op == 4) bad_code();
  return false;
}

// Runs the action's stack entry for the op; the lambdas in the callers discard the returned cell,
// because the result is read from the stack top after unwinding.
Cell* math_entry(i32 op) {
  switch (op) {
    case FAST_ADD: return add_star();
    case FAST_SUBTRACT: return subtract_star();
    case FAST_MULTIPLY: return multiply_star();
    case FAST_OR: return or_tilde_star();
    case FAST_AND: return and_tilde_star();
    case FAST_XOR: return xor_tilde_star();
    default: bad_code();
  }
}

// Runs `entry` on copies of the operands in a frame named by `word`; the result is left as the
// last value and returned.
template <class Entry>
Cell* generic(const Cell* word, const Cell* value1, const Cell* value2, Entry entry) {
  // The operands are copied before the frame is marked, since math_op_top passes the current stack
  // top itself as the left operand.
  const Cell a = *value1;
  const Cell b = *value2;
  stack::mark_native(word);
  stack::push(&a);
  stack::push(&b);
  entry();
  stack::unwind();
  return stack::get_top();
}

// The result of the generic path written over the last value (the left operand).
Cell* replace_top(Cell* result) {
  // The generic result sits directly above the left operand. Copying it down and popping keeps the
  // depth: with the left operand at slot k and the result at k+1, slot k ends up holding the
  // result and becomes the top.
  Cell* left = result - 1;
  *left = *result;
  stack::pop(1);
  return left;
}

Cell logic_cell(bool v) { return Cell{TYPE_LOGIC, v ? 1u : 0u, 0, 0}; }

// The answer of a comparison; the generic path leaves its logic! as the last value.
bool answer(i32 op, const Cell* word, const Cell* a, const Cell* b, bool* generic_used) {
  // An integer pair is compared inline with no stack effect; generic_used tells the caller whether
  // a logic! was left pushed.
  if (both(a, b, TYPE_INTEGER)) {
    *generic_used = false;
    return integer_compare(op, integer::get(a), integer::get(b));
  }
  if (op < EQUAL || op > GREATER_EQUAL) bad_code();
  *generic_used = true;
  // The comparison's logic! stays on the stack; its truth is read from data1.
  return generic(word, a, b, [op] { compare_star(op); })->data1 != 0;
}

Cell make_integer(i32 n) { return Cell{TYPE_INTEGER, 0, static_cast<u32>(n), 0}; }

}  // namespace

// The integer core: the 32-bit result, or a float! when add, subtract or multiply overflow.
void integer_math(i32 op, i32 a, i32 b, Cell* out) {
  // The sum, difference or product is widened to 64 bits so overflow can be detected. For example,
  // 2147483647 + 1 gives 2147483648, which is above INT32_MAX and yields the float 2147483648.0.
  i64 wide = 0;
  switch (op) {
    case FAST_ADD: wide = static_cast<i64>(a) + b; break;
    case FAST_SUBTRACT: wide = static_cast<i64>(a) - b; break;
    case FAST_MULTIPLY: wide = static_cast<i64>(a) * b; break;
    // Bitwise results always fit in 32 bits, so they are returned without the overflow check.
    case FAST_OR: *out = Cell{TYPE_INTEGER, 0, static_cast<u32>(a | b), 0}; return;
    case FAST_AND: *out = Cell{TYPE_INTEGER, 0, static_cast<u32>(a & b), 0}; return;
    case FAST_XOR: *out = Cell{TYPE_INTEGER, 0, static_cast<u32>(a ^ b), 0}; return;
    default: bad_code();
  }
  if (wide < INT32_MIN || wide > INT32_MAX) {
    const double x = a, y = b;
    float_::make_at(out, op == FAST_ADD ? x + y : op == FAST_SUBTRACT ? x - y : x * y);
  } else {
    *out = Cell{TYPE_INTEGER, 0, static_cast<u32>(static_cast<i32>(wide)), 0};
  }
}

Cell* math_op(i32 op, const Cell* word, const Cell* value1, const Cell* value2) {
  Cell result;
  // Both paths push one new result cell above the stack.
  if (inline_math(op, value1, value2, &result)) return stack::push(&result);
  return generic(word, value1, value2, [op] { math_entry(op); });
}

Cell* math_op_int(i32 op, const Cell* word, const Cell* value1, i32 n) {
  const Cell right = make_integer(n);
  // Only an integer left operand takes the inline path here; a float left operand, as in 1.5 + 1,
  // goes to the generic action.
  if (type_of(value1) == TYPE_INTEGER) {
    Cell result;
    integer_math(op, integer::get(value1), n, &result);
    return stack::push(&result);
  }
  if (op < FAST_ADD || op > FAST_XOR || op == 3 || op == 4) bad_code();
  return generic(word, value1, &right, [op] { math_entry(op); });
}

Cell* math_op_top(i32 op, const Cell* word, const Cell* value2) {
  Cell* left = stack::get_top();
  // out aliases the left operand; this works because integer_math receives the values by copy, and
  // float_math reads both doubles before writing.
  if (inline_math(op, left, value2, left)) return left;
  return replace_top(generic(word, left, value2, [op] { math_entry(op); }));
}

Cell* math_op_top_int(i32 op, const Cell* word, i32 n) {
  const Cell right = make_integer(n);
  return math_op_top(op, word, &right);
}

Cell* compare_op(i32 op, const Cell* word, const Cell* value1, const Cell* value2) {
  bool generic_used = false;
  const bool r = answer(op, word, value1, value2, &generic_used);
  // A generic comparison has already pushed its logic!, so either path leaves exactly one new
  // cell.
  if (generic_used) return stack::get_top();
  const Cell c = logic_cell(r);
  return stack::push(&c);
}

Cell* compare_op_int(i32 op, const Cell* word, const Cell* value1, i32 n) {
  const Cell right = make_integer(n);
  return compare_op(op, word, value1, &right);
}

bool compare_op_cond(i32 op, const Cell* word, const Cell* value1, const Cell* value2,
                     bool invert) {
  bool generic_used = false;
  const bool r = answer(op, word, value1, value2, &generic_used);
  // The stack is left unchanged: a generic result is popped, and the truth is flipped when invert
  // is set.
  if (generic_used) stack::pop(1);
  return r != invert;
}

bool compare_op_int_cond(i32 op, const Cell* word, const Cell* value1, i32 n, bool invert) {
  const Cell right = make_integer(n);
  return compare_op_cond(op, word, value1, &right, invert);
}

bool compare_op_set_last(i32 op, const Cell* word, const Cell* value1, const Cell* value2) {
  const bool r = compare_op_cond(op, word, value1, value2, false);
  const Cell c = logic_cell(r);
  // The truth becomes the last value instead of being pushed.
  stack::set_last(&c);
  return r;
}

bool compare_op_int_set_last(i32 op, const Cell* word, const Cell* value1, i32 n) {
  const Cell right = make_integer(n);
  return compare_op_set_last(op, word, value1, &right);
}

Cell* compare_op_top(i32 op, const Cell* word, const Cell* value2) {
  Cell* left = stack::get_top();
  bool generic_used = false;
  const bool r = answer(op, word, left, value2, &generic_used);
  // As in math_op_top, the logic! replaces the left operand in place.
  if (generic_used) return replace_top(stack::get_top());
  *left = logic_cell(r);
  return left;
}

Cell* compare_op_top_int(i32 op, const Cell* word, i32 n) {
  const Cell right = make_integer(n);
  return compare_op_top(op, word, &right);
}

Cell* pick_fast(const Cell* value, i32 n, const Cell* word) {
  // A negative index counts back from the index: the generic pick knows how.
  if (type_of(value) == TYPE_BLOCK && n >= 0) {
    const i32 left = block::length_from_head(value);
    if (n >= 1 && n <= left) {
      // The cell's absolute position is the block's index plus n - 1; for example, index 2 and n 3
      // give cell 4. An n of 0, or an n past the remaining length, yields none.
      return stack::push(block::abs_cell_at(value, static_cast<i32>(value->data1) + n - 1));
    }
    const Cell none{TYPE_NONE, 0, 0, 0};
    return stack::push(&none);
  }
  const Cell index = make_integer(n);
  return generic(word, value, &index, [] { eval_path_star(0); });
}

namespace {

Cell block_at(const Cell* value, i32 index) {
  Cell c = *value;
  c.data1 = static_cast<u32>(index);
  return c;
}

Cell block_series_op(const Cell* value, i32 code) {
  const i32 r = block::length_from_head(value);
  const i32 i = static_cast<i32>(value->data1);
  switch (code) {
    // A negative remaining length is reported as 0 by length?, and counts as tail? true.
    case OP_LENGTH_Q: return make_integer(r < 0 ? 0 : r);
    case OP_INDEX_Q: return make_integer(i + 1);
    case OP_HEAD_Q: return logic_cell(i == 0);
    case OP_TAIL_Q: return logic_cell(r <= 0);
    // next stays put at the tail, and back stops at the head.
    case OP_NEXT: return block_at(value, r > 0 ? i + 1 : i);
    case OP_BACK: return block_at(value, i > 0 ? i - 1 : 0);
    case OP_HEAD: return block_at(value, 0);
    // tail is index plus remaining length; for example, index 5 with 3 left gives 8. A negative
    // remainder moves the index back.
    case OP_TAIL: return block_at(value, i + r);
    default: bad_code();
  }
}

void series_entry(i32 code) {
  switch (code) {
    case OP_LENGTH_Q: length_q_star(); return;
    case OP_INDEX_Q: index_q_star(); return;
    case OP_HEAD_Q: head_q_star(); return;
    case OP_TAIL_Q: tail_q_star(); return;
    case OP_NEXT: next_star(); return;
    case OP_BACK: back_star(); return;
    case OP_HEAD: head_star(); return;
    case OP_TAIL: tail_star(); return;
    default: bad_code();
  }
}

}  // namespace

Cell* series_op_fast(const Cell* value, i32 code, const Cell* word) {
  if (type_of(value) == TYPE_BLOCK) {
    const Cell r = block_series_op(value, code);
    return stack::push(&r);
  }
  // Other types run the action in a native frame named by the word, on a copy of the value.
  if (code < OP_LENGTH_Q || code > OP_TAIL) bad_code();
  const Cell v = *value;
  stack::mark_native(word);
  stack::push(&v);
  series_entry(code);
  stack::unwind();
  return stack::get_top();
}

}  // namespace zel::actions

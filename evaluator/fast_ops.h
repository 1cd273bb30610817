// Operator fast paths: infix arithmetic, comparisons, integer picks and the commonest series
// navigation done inline when both operands are integer! (and, for add, subtract and multiply,
// when both are float!), otherwise through the generic action in a native frame named by the
// operator's word, so errors raised there name that word as their `where`.
//
// Stack effects, exactly: the plain entries push one cell; the `top` entries replace the last
// value in place; the `cond` entries leave the stack as it was; the `set_last` entries write
// arguments[0] of the current frame. The fast paths allocate nothing and open no frame.
#pragma once
#include "datatypes/actions.h"
#include "runtime/cell.h"

namespace zel::actions {

// Arithmetic operator codes (those of the integer arithmetic; divide and remainder have no
// fast entry).
enum FastOpCode : i32 { FAST_ADD = 0, FAST_SUBTRACT = 1, FAST_MULTIPLY = 2, FAST_OR = 5,
                        FAST_AND = 6, FAST_XOR = 7 };

// Series operation codes of series_op_fast.
enum SeriesOpCode : i32 { OP_LENGTH_Q = 1, OP_INDEX_Q, OP_HEAD_Q, OP_TAIL_Q, OP_NEXT, OP_BACK,
                          OP_HEAD, OP_TAIL };

// The integer cores: add, subtract and multiply give a float! when the result leaves 32 bits;
// `op` of integer_compare is a comparison code of actions.h (EQUAL to GREATER_EQUAL).
void integer_math(i32 op, i32 a, i32 b, Cell* out);
// Raises the internal error of an operator code no fast entry has.
[[noreturn]] void bad_code();
inline bool integer_compare(i32 op, i32 a, i32 b) {
  switch (op) {
    case EQUAL:
    case STRICT_EQUAL: return a == b;
    case NOT_EQUAL: return a != b;
    case LESSER: return a < b;
    case LESSER_EQUAL: return a <= b;
    case GREATER: return a > b;
    case GREATER_EQUAL: return a >= b;
    default: bad_code();
  }
}

Cell* math_op(i32 op, const Cell* word, const Cell* value1, const Cell* value2);
Cell* math_op_int(i32 op, const Cell* word, const Cell* value1, i32 n);
Cell* math_op_top(i32 op, const Cell* word, const Cell* value2);
Cell* math_op_top_int(i32 op, const Cell* word, i32 n);

Cell* compare_op(i32 op, const Cell* word, const Cell* value1, const Cell* value2);
Cell* compare_op_int(i32 op, const Cell* word, const Cell* value1, i32 n);
bool compare_op_cond(i32 op, const Cell* word, const Cell* value1, const Cell* value2,
                     bool invert);
bool compare_op_int_cond(i32 op, const Cell* word, const Cell* value1, i32 n, bool invert);
bool compare_op_set_last(i32 op, const Cell* word, const Cell* value1, const Cell* value2);
bool compare_op_int_set_last(i32 op, const Cell* word, const Cell* value1, i32 n);
Cell* compare_op_top(i32 op, const Cell* word, const Cell* value2);
Cell* compare_op_top_int(i32 op, const Cell* word, i32 n);

Cell* pick_fast(const Cell* value, i32 n, const Cell* word);
Cell* series_op_fast(const Cell* value, i32 code, const Cell* word);

}  // namespace zel::actions

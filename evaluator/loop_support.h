// The loop support routines: they run one body inside the loop frame and read the state the
// loops keep in cells just below their frame (counted back from the frame's arguments base):
// - foreach: arguments-2 a copy of the series (its index advances), arguments-1 the word or
//   the block of words;
// - remove-each: arguments-3 an integer! (words per step), then as foreach;
// - forall: arguments-2 the series the loop started with, arguments-1 the word.
// Nothing is allocated per iteration; words and values are staged in the frame's own cells.
#pragma once
#include "datatypes/object.h"
#include "evaluator/block_run.h"
#include "runtime/cell.h"

namespace zel::natives::loop {

// What a body run left behind.
enum Outcome {
  NEXT,    // the body ended normally or with continue
  BROKEN,  // break: the loop frame is current and its result is the break value
  LEFT,    // another exit passes through: return at once, without touching the frames
};

// Opens the loop frame named `<body>`.
void open_frame();
// Evaluates the body (an argument cell of the loop native) with its value in the loop frame's
// arguments[0] and consumes a pending break or continue; `continued` is told whether continue
// ended it. The value stack roots the cell, so the body runs from it without a copy of its own.
// Inline in each loop native: an iteration then costs no call and no prologue of its own.
[[gnu::always_inline]] inline Outcome run_body(Cell* body, bool* continued = nullptr) {
  stack::reset();
  const u32 index = body->data1;  // the run may clamp it to the tail; the next one starts afresh
  interpreter::run_block(*body, true, nullptr, true);
  body->data1 = index;
  const u32 code = stack::pending();
  if (continued) *continued = code == stack::kContinue;
  if (code == 0) return NEXT;
  if (code == stack::kContinue) {
    stack::set_pending(0);
    return NEXT;
  }
  if (code == stack::kBreak) {
    stack::set_pending(0);
    return BROKEN;
  }
  return LEFT;
}

// A float! counter truncated toward zero (counts outside 32 bits give -2147483648).
void coerce_counter(Cell* cell);

// 1 while values remain after the series' index.
bool values_left_q(const Cell* series);
// Sets the single word from the value at the series' index and advances it by one.
bool foreach_next();
// Sets the n words of the block from the next n values (none! past the tail), advancing by n.
bool foreach_next_block(i32 n);
// Sets word i of the block to value i of the values (the whole value when the values are not
// a block or only? is set); checks every word first: not an any-word raises `invalid-arg`, an
// unset! value without any? raises `need-value`; some? skips none! values.
void set_many(const Cell* words, const Cell* values, i32 from, i32 n, const object::SetArgs& args);
// Removes the n values just visited when the loop frame's arguments[0] is true.
void remove_each_next(i32 n);

}  // namespace zel::natives::loop

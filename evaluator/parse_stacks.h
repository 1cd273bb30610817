// The parse stacks: the input stack (one series cell per `into` level, the top being the series
// being parsed) and the rule stack (frames of exactly three cells), both blocks kept alive by a
// collector marker so the collector sees and moves them like any other series.
//
// Rule-stack frames, bottom to top:
//   block frame: none!, triple (sub-block index in the enclosing block or -1, input head,
//                input length), block! (the enclosing rule block)
//   rule frame:  triple (minimum, maximum or -1, counter) or the target word of copy/set,
//                triple (rule start index, input head, input length), pair (code, extra)
// Triples keep their three fields in payloads 1-3; pairs keep x in payload 2 and y in 3.
//
// A PARSE run entered from a paren or a callback of another run works above the enclosing run's
// cells: `push_position` moves both heads past them and `pop_position` brings them back, so the
// cells below the heads are never touched by the inner run. Cell addresses answered here are
// valid until the next allocation.
#pragma once
#include "runtime/cell.h"
#include "runtime/memory.h"

namespace zel::parse {

inline constexpr i32 kStackLimit = 10000;

struct Stacks {
  Cell input;  // block! of input series cells
  Cell rules;  // block! of rule frames
};
extern Stacks stacks;

// Makes both stacks (8 and 100 cells) and installs their collector marker.
void init();
// Removes the collector marker (the runtime's shut-down; a fresh `init` follows it in tests).
void release();
[[noreturn]] void stack_overflow();
// Cells of a stack from the start of its buffer, the head index ignored.
inline i32 buffer_cells(const Cell* stack) {
  const SeriesBuffer* s = memory::series_of(stack->data2);
  return static_cast<i32>((s->tail - s->offset) / 16);
}
// Raises `parse-stack` when either stack holds more than the limit (counted from the buffer).
inline void check_stacks() {
  if (buffer_cells(&stacks.input) > kStackLimit || buffer_cells(&stacks.rules) > kStackLimit) {
    stack_overflow();
  }
}

bool push_position();
void pop_position();
void reset_stacks(bool saved);

// Cell counts above the heads, and cells addressed from the top (1 = top) or from the head.
// The rule stack is touched at every step, so its accessors read its buffer directly.
inline i32 rule_count() {
  const SeriesBuffer* s = memory::series_of(stacks.rules.data2);
  return static_cast<i32>((s->tail - s->offset) / 16) - static_cast<i32>(stacks.rules.data1);
}
inline Cell* rule_top(i32 depth) {
  return arena::as<Cell>(memory::series_of(stacks.rules.data2)->tail) - depth;
}
Cell* input_top();
i32 input_count();
void push_rule_cells_growing(const Cell& c1, const Cell& c2, const Cell& c3);
// Pushes a frame; grows the stack buffer only when it is full.
inline void push_rule_cells(const Cell& c1, const Cell& c2, const Cell& c3) {
  const addr_t b = memory::buffer_of(stacks.rules.data2);
  SeriesBuffer* s = memory::buffer(b);
  if (s->tail + 3 * sizeof(Cell) > memory::data_end(b)) {
    push_rule_cells_growing(c1, c2, c3);
    return;
  }
  Cell* top = arena::as<Cell>(s->tail);
  top[0] = c1;
  top[1] = c2;
  top[2] = c3;
  s->tail += 3 * sizeof(Cell);
}
inline void drop_rule_cells(i32 n) {
  memory::series_of(stacks.rules.data2)->tail -= static_cast<u32>(n) * 16;
}
void push_input(const Cell& series);
void drop_input();
// Moves the input stack's head past its cells (so a nested run cannot touch them); answers the
// old head for `restore_input_head`.
inline u32 hide_input() {
  const u32 head = stacks.input.data1;
  stacks.input.data1 = static_cast<u32>(buffer_cells(&stacks.input));
  return head;
}
inline void restore_input_head(u32 head) { stacks.input.data1 = head; }

inline Cell triple(i32 a, i32 b, i32 c) {
  return Cell{TYPE_TRIPLE, static_cast<u32>(a), static_cast<u32>(b), static_cast<u32>(c)};
}
inline Cell pair(i32 x, i32 y) {
  return Cell{TYPE_PAIR, 0, static_cast<u32>(x), static_cast<u32>(y)};
}
inline i32 pair_x(const Cell* c) { return static_cast<i32>(c->data2); }
inline i32 pair_y(const Cell* c) { return static_cast<i32>(c->data3); }
inline i32 field(const Cell* c, int n) {
  return static_cast<i32>(n == 0 ? c->data1 : (n == 1 ? c->data2 : c->data3));
}
inline void set_field(Cell* c, int n, i32 v) {
  (n == 0 ? c->data1 : (n == 1 ? c->data2 : c->data3)) = static_cast<u32>(v);
}

}  // namespace zel::parse

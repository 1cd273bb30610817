// The value cells of the words of one expression the plan runs without the walk, each context's
// values found once. Valid while nothing allocates, moves a context's values or grows a frame:
// the runs using it allocate nothing, so the cells stay where they are while they run.
#pragma once
#include <cstdint>

#include "evaluator/word_access.h"
#include "runtime/cell.h"
#include "runtime/stack.h"

namespace zel::interpreter::plan {

// Two contexts are remembered (an expression's own words and its operators' usually live in
// two).
class WordValues {
 public:
  // The value cell of the word bound by `node` and `slot` as direct_value finds it, or null.
  [[gnu::always_inline]] const Cell* of(u32 node, u32 slot) {
    u32 count = 0;
    const Cell* values = of(node, &count);
    return slot < count ? values + slot : nullptr;
  }
  // The value cells of the context bound by `node`, and their count: a slot of a negative index
  // compares above every count.
  [[gnu::always_inline]] const Cell* of(u32 node, u32* count) {
    Context* c = &known_[0];
    if (node != c->node) {
      c = &known_[1];
      if (node != c->node) c = find(node);
    }
    *count = static_cast<u32>(c->count);
    return c->values;
  }

 private:
  struct Context {
    u32 node = 0;  // 0: not known yet (a word of node 0 is unbound: no values)
    i32 count = 0;
    const Cell* values = nullptr;
  };

  [[gnu::always_inline]] Context* find(u32 node) {
    known_[1] = known_[0];
    Context& c = known_[0];
    c = Context{node, 0, nullptr};
    if (node == 0) return &c;
    const Cell* context = context_cell(node);
    if (context->data2 == 0) return &c;
    if (context->header & context::kOnStack) {
      c.values = stack::record.bottom + (context->data2 - 1);
      c.count = INT32_MAX;  // a running function's frame holds all its words
    } else {
      const SeriesBuffer* values = memory::series_of(context->data2);
      c.values = arena::as<Cell>(values->offset);
      c.count = static_cast<i32>((values->tail - values->offset) / sizeof(Cell));
    }
    return &c;
  }

  Context known_[2];
};

}  // namespace zel::interpreter::plan

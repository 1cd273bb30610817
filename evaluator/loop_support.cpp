// Loop bodies, the loop state below the loop frame, and assigning loop words.
#include "datatypes/float.h"
#include "evaluator/loop_support.h"

#include <cmath>

#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/integer.h"
#include "datatypes/map.h"
#include "datatypes/series.h"
#include "datatypes/word.h"
#include "evaluator/code_access.h"
#include "evaluator/interpreter.h"
#include "evaluator/truth.h"
#include "evaluator/word_access.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::natives::loop {

namespace {

Cell* state(i32 back) { return stack::arguments() - back; }

// Assigns a copy of the value to the word. A word of a frame or of a context with room takes it
// at once; any other assignment stages a copy of the word and of the value above the frame's
// result cell first, so that both stay rooted while change handlers run.
[[gnu::noinline]] void assign_staged_slow(const Cell* word, const Cell* value) {
  Cell* const slots = stack::arguments() + 1;
  stack::record.top = slots + 2;
  slots[0] = *word;
  slots[1] = *value;
  interpreter::assign(&slots[0], &slots[1]);
  stack::record.top = slots;
}
[[gnu::always_inline]] inline void assign_staged(const Cell* word, const Cell* value) {
  if (!interpreter::assign_direct(word, value)) assign_staged_slow(word, value);
}

// The index may pass the tail (a last step short of values).
void advance(Cell* series, i32 n) { series->data1 += static_cast<u32>(n); }

bool block_like_q(u32 type) { return block::any_block_q(type) || type == TYPE_MAP; }

// The value at absolute `index` of the series of absolute length `length`, staged in the frame
// (none! past the tail).
const Cell* value_at(Cell* series, i32 index, i32 length) {
  if (index >= length) return &constants::none_value;
  if (block_like_q(type_of(series))) return block::abs_cell_at(series, index);
  Cell at = *series;
  at.data1 = static_cast<u32>(index);
  Cell* staged = stack::arguments() + 3;
  stack::record.top = staged + 1;
  *staged = at;
  return actions::pick(staged, 1, nullptr);
}

}  // namespace

bool foreach_next_pair() {
  Cell* const map = state(2);
  if (series::head_index(map) >= map::pair_cells(map)) return false;
  Cell* const words = state(1);
  map::check_foreach_words(words, 2);
  Cell key;
  Cell value;
  if (!map::next_pair(map, &key, &value)) return false;
  advance(map, 2);
  const Cell* pair = interpreter::cell_at(words, series::head_index(words));
  const Cell first = pair[0];
  const Cell second = pair[1];
  if (!interpreter::assign_direct(&first, &key)) {
    // a change handler run by the first word may take the pair out of the map and collect
    const CellRoot keep(value);
    assign_staged_slow(&first, &key);
    // or change the words block: checked again before its second word is read
    const i32 left = interpreter::tail_index(words) - series::head_index(words);
    map::check_foreach_words(words, left < 2 ? left : 2);
    const Cell now = *interpreter::cell_at(words, series::head_index(words) + 1);
    assign_staged(&now, &value);
    return true;
  }
  assign_staged(&second, &value);  // nothing ran: the block is as it was
  return true;
}

void coerce_counter(Cell* cell) {
  if (type_of(cell) != TYPE_FLOAT) return;
  const double v = std::trunc(float_::get(cell));
  const bool fits = v >= -2147483648.0 && v <= 2147483647.0;
  *cell = Cell{TYPE_INTEGER, 0, static_cast<u32>(fits ? static_cast<i32>(v) : INT32_MIN), 0};
}

bool values_left_q(const Cell* series) {
  return series::head_index(series) < series::abs_length_q(series);
}

bool foreach_next() {
  Cell* series = state(2);
  const i32 index = series::head_index(series);
  const Cell* at;
  if (block_like_q(type_of(series))) {
    if (index >= interpreter::tail_index(series)) return false;
    at = interpreter::cell_at(series, index);
  } else {
    const i32 length = series::abs_length_q(series);
    if (index >= length) return false;
    at = value_at(series, index, length);
  }
  assign_staged(state(1), at);  // copied before anything allocates
  advance(state(2), 1);
  return true;
}

bool foreach_next_block(i32 n) {
  Cell* series = state(2);
  if (n <= 0) return false;
  if (type_of(series) == TYPE_MAP) {
    if (series::head_index(series) >= map::pair_cells(series)) return false;
    if (n != 2) map::check_foreach_words(state(1), n);  // refuses them
    return foreach_next_pair();
  }
  if (!values_left_q(series)) return false;
  const Cell* words = state(1);
  if (block_like_q(type_of(series))) {
    set_many(words, series, series::head_index(series), n, {.any = true});
  } else {
    for (i32 i = 0; i < n; ++i) {  // a change handler run by the last word may have changed it
      Cell* now = state(2);
      const Cell value = *value_at(now, series::head_index(now) + i, series::abs_length_q(now));
      const Cell word = *(block::head_cell(const_cast<Cell*>(state(1))) + i);
      assign_staged(&word, &value);
    }
  }
  advance(state(2), n);
  return true;
}

void set_many(const Cell* words, const Cell* values, i32 from, i32 n, const object::SetArgs& args) {
  const bool spread = block_like_q(type_of(values)) && !args.only;
  const i32 available = spread ? series::abs_length_q(values) : 0;
  const auto value_of = [&](i32 i) -> const Cell* {
    if (!spread) return values;
    return from + i < available ? block::abs_cell_at(values, from + i) : &constants::none_value;
  };
  const Cell* first = block::abs_cell_at(words, series::head_index(words));
  for (i32 i = 0; i < n; ++i) {
    const Cell w = first[i];
    if (!word::any_word_q(type_of(&w)) || type_of(&w) == TYPE_ISSUE) {
      fire(ErrorCategory::script, script_error::invalid_arg, &w);
    }
    if (type_of(value_of(i)) == TYPE_UNSET && !args.any) {
      fire(ErrorCategory::script, script_error::need_value, &w);
    }
  }
  for (i32 i = 0; i < n; ++i) {
    const Cell value = *value_of(i);
    if (args.some && type_of(&value) == TYPE_NONE) continue;
    const Cell w = *(block::abs_cell_at(words, series::head_index(words)) + i);
    assign_staged(&w, &value);
  }
}

void remove_each_next(i32 n) {
  if (!true_q(stack::arguments())) return;
  Cell* series = state(2);
  series->data1 = static_cast<u32>(series::head_index(series) - n);
  Cell* part = stack::arguments() + 1;
  stack::record.top = part + 1;
  *part = Cell{TYPE_INTEGER, 0, static_cast<u32>(n), 0};
  if (n > 1) actions::remove(series, part, nullptr);
  else actions::remove(series, nullptr, nullptr);
  stack::record.top = part;
}

}  // namespace zel::natives::loop

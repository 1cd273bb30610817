// print and prin: a block is reduced into the print buffer, the value is formed, and the text
// goes to the value printers of the print hooks. The buffer is left as it was found whether
// the reduction ends normally, with an exit or with an error.
#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/series.h"
#include "evaluator/interpreter.h"
#include "evaluator/print_buffer.h"
#include "evaluator/reducing.h"
#include "evaluator/value_natives.h"
#include "runtime/collector.h"
#include "runtime/print_hooks.h"
#include "runtime/stack.h"

namespace zel::natives {

i32 last_lf_q = 0;

namespace print_buffer {

namespace {

Cell buffer{TYPE_NONE, 0, 0, 0};

void mark() {
  if (type_of(&buffer) == TYPE_BLOCK) collector::mark_block_value(&buffer);
}

}  // namespace

void init() {
  collector::unregister(&mark);
  buffer = constants::none_value;
  block::make_at(&buffer, 32);
  collector::register_(&mark);
}

Cell* get() {
  if (type_of(&buffer) != TYPE_BLOCK) init();
  return &buffer;
}

}  // namespace print_buffer

namespace {

// Drops what this print added to the buffer and puts its index back.
void restore_buffer(i32 start, u32 index) {
  Cell* b = print_buffer::get();
  block::set_length(b, start);
  b->data1 = index;
}

// Reduces the block in arguments[0] into the buffer; answers false when an exit is pending.
bool reduce_into_buffer(i32* start, u32* index) {
  Cell* b = print_buffer::get();
  *index = b->data1;
  b->data1 = 0;
  *start = block::length_from_head(b);
  b->data1 = static_cast<u32>(*start);
  Cell* out = stack::push(b);
  try {
    reducing::reduce_block(stack::arguments(), out);
  } catch (...) {
    restore_buffer(*start, *index);
    throw;
  }
  if (!interpreter::exiting()) return true;
  restore_buffer(*start, *index);
  return false;
}

void print_text(const Cell* s, bool newline) {
  const i32 length = series::abs_length_q(s);
  const i32 head = series::head_index(s) > length ? length : series::head_index(s);
  const u32 shift = series::unit_shift_of(s);
  const output::Text text{arena::at(series::first_of(s) + (static_cast<u32>(head) << shift)),
                          static_cast<std::size_t>(length - head) << shift, 1u << shift};
  output::call_value_hooks(text, newline);
}

void print_value(bool newline) {
  i32 start = 0;
  u32 index = 0;
  const bool reduced = type_of(stack::arguments()) == TYPE_BLOCK;
  if (reduced && !reduce_into_buffer(&start, &index)) return;
  try {
    if (type_of(stack::arguments()) != TYPE_STRING) actions::form_star(-1);
    print_text(stack::arguments(), newline);
  } catch (...) {
    if (reduced) restore_buffer(start, index);
    throw;
  }
  if (reduced) restore_buffer(start, index);
  last_lf_q = newline ? 1 : 0;
  stack::set_last_keep(&constants::unset_value);
}

}  // namespace

void print_star(bool, const i32*) { print_value(true); }

void prin_star(bool, const i32*) { print_value(false); }

}  // namespace zel::natives

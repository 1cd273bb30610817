// The series helpers that run as native code: `rejoin`, called in loops that build text, reduces
// its block and joins the values without going through the interpreter for each step.
//
// Each step runs in a native frame named after the action it performs (reduce, copy, form,
// append), with the same arguments as the action called from Zel code, so an error raised in a
// step names that action, and a pending exit out of the reduced block ends the routine.
#include <cstring>

#include "boot/routines/routine_tables.h"
#include "boot/routines/type_predicates.h"
#include "datatypes/actions.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/integer.h"
#include "datatypes/string.h"
#include "datatypes/well_known_globals.h"
#include "evaluator/interpreter.h"
#include "evaluator/reducing.h"
#include "runtime/collector.h"
#include "runtime/memory.h"
#include "runtime/stack.h"

namespace zel::routines {

namespace {

// Opens a native frame named `name` holding `args`; `close_step` ends it, leaving the step's
// result on the stack top, where the collector sees it.
void open_step(const Cell& name, std::initializer_list<const Cell*> args) {
  stack::mark_native(&name);
  for (const Cell* a : args) stack::push(a);
}
Cell* close_step() {
  stack::unwind();
  return stack::get_top();
}

// The block rejoin reduces into, kept between calls (a collector root) so that a call leaves no
// block behind: the reduced values are only read, never handed out, and the block is emptied
// when the call ends. A rejoin reached while it is in use (from inside the block being reduced)
// reduces into a new block of its own; a scratch block grown past kScratchBytes is let go.
constexpr i32 kScratchBytes = 64 * static_cast<i32>(sizeof(Cell));
Cell g_scratch{TYPE_NONE, 0, 0, 0};
bool g_scratch_held = false;

void mark_scratch() {
  if (type_of(&g_scratch) == TYPE_BLOCK) collector::mark_block(&g_scratch, &g_scratch + 1);
}

class ScratchLease {
 public:
  ScratchLease() {
    if (g_scratch_held) return;
    static const bool registered = [] {
      collector::register_(&mark_scratch);
      return true;
    }();
    (void)registered;
    if (type_of(&g_scratch) != TYPE_BLOCK) block::make_at(&g_scratch, 8);
    g_scratch_held = held_ = true;
  }
  ~ScratchLease() {
    if (!held_) return;
    g_scratch_held = false;
    if (memory::series_of(g_scratch.data2)->size > kScratchBytes) reset_series_helpers();
    else block::clear_from_head(&g_scratch);
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;

  // The out block for the reduce step: the scratch block, or null for a new one.
  const Cell* out() const { return held_ ? &g_scratch : nullptr; }

 private:
  bool held_ = false;
};

// Whether every value of the block after its first is an integer! or a char!.
bool integers_and_chars_q(Cell* block) {
  const i32 n = block::length_from_head(block);
  const Cell* values = block::head_cell(block);
  for (i32 i = 1; i < n; ++i) {
    if (type_of(values + i) != TYPE_INTEGER && type_of(values + i) != TYPE_CHAR) return false;
  }
  return true;
}

// The common join of a one-byte-per-char string and integers or ASCII chars ("user" 42): the
// copy and appends below would write this text and cannot fail on it, so it is written at once
// into a string of its length. Answers false, having done nothing, for any other values.
constexpr i32 kJoinedBytes = 256;

// `values_at` gives the first of the `n` values anew, as a collector may have moved them.
template <class ValuesAt>
bool join_text_and_numbers(ValuesAt values_at, i32 n) {
  Cell first = values_at()[0];
  if (type_of(&first) != TYPE_STRING || memory::unit_of(memory::series_of(first.data2)) != 1) {
    return false;
  }
  char tail[kJoinedBytes];
  i32 length = 0;
  for (i32 i = 1; i < n; ++i) {
    const Cell* v = values_at() + i;
    if (type_of(v) == TYPE_CHAR && v->data2 <= 0x7F && length < kJoinedBytes) {
      tail[length++] = static_cast<char>(v->data2);
      continue;
    }
    if (type_of(v) != TYPE_INTEGER) return false;
    const std::string_view digits = integer::digits(integer::get(v));
    const i32 count = static_cast<i32>(digits.size());
    if (length + count > kJoinedBytes) return false;
    std::memcpy(tail + length, digits.data(), static_cast<size_t>(count));
    length += count;
  }
  const i32 head = string::length_from_head(&first);
  Cell* joined = string::make_at_unit(stack::push(&constants::none_value), head + length, 1);
  // The allocation may have moved the source: its text is read from the values again.
  first = values_at()[0];
  u8* at = arena::at(memory::series_of(joined->data2)->offset);
  std::memcpy(at, arena::at(string::head_address(&first)), static_cast<size_t>(head));
  std::memcpy(at + head, tail, static_cast<size_t>(length));
  memory::series_of(joined->data2)->tail += static_cast<u32>(head + length);
  stack::set_last(joined);
  return true;
}

// The same join for a block whose every expression is a value or an in-place step ("user" i,
// "t" i % 5): the values are gathered on the stack, with no reduce step and no block. These
// expressions neither fail nor run code, so answering false (leaving the stack as it was)
// hands the block to the general road unchanged.
bool join_in_place(const Cell* code) {
  constexpr i32 kMostValues = 8;
  Cell* const base = stack::record.top;
  const i32 end = block::length_from_head(code) + static_cast<i32>(code->data1);
  i32 n = 0;
  for (i32 pos = static_cast<i32>(code->data1); pos < end; ++n) {
    Cell value;
    if (n == kMostValues) pos = -1;
    else pos = natives::reducing::quick_value(code, pos, end, &value);
    if (pos < 0) {
      stack::record.top = base;
      return false;
    }
    stack::push(&value);
  }
  if (n > 0 && join_text_and_numbers([base] { return base; }, n)) return true;
  stack::record.top = base;
  return false;
}

// rejoin: the block reduced; an empty result is answered as a new empty block. Otherwise a copy
// of the first value when its type is in `series!` (so a file! or a block! stays one), else its
// formed text, with the other values appended.
void rejoin() {
  if (join_in_place(stack::arguments())) return;
  const ScratchLease scratch;
  if (scratch.out() != nullptr) {
    open_step(words::word(words::Word::reduce), {stack::arguments(), scratch.out()});
    natives::reducing::reduce_block(stack::arguments(), stack::arguments() + 1);
  } else {
    open_step(words::word(words::Word::reduce), {stack::arguments()});
    natives::reducing::reduce_block(stack::arguments(), nullptr);
  }
  if (interpreter::exiting()) return;
  Cell* reduced = close_step();
  if (block::length_from_head(reduced) == 0) {
    block::make_at(stack::arguments(), 1);
    return;
  }
  if (join_text_and_numbers([reduced] { return block::head_cell(reduced); },
                            block::length_from_head(reduced))) {
    return;
  }
  const Cell first = *block::head_cell(reduced);
  if (series_type_q(type_of(&first))) {
    open_step(words::word(words::Word::copy), {&first});
    actions::table.copy(-1, -1, -1);
  } else {
    open_step(words::word(words::Word::form), {&first});
    actions::table.form(-1);
  }
  Cell* joined = close_step();
  if (type_of(joined) == TYPE_STRING && integers_and_chars_q(reduced)) {
    // Appending these one at a time writes the same text as appending them as a block, and
    // takes the in-place step for each instead of staging the block's forms.
    const i32 n = block::length_from_head(reduced);
    for (i32 i = 1; i < n; ++i) {
      const Cell v = *(block::head_cell(reduced) + i);
      open_step(words::word(words::Word::append), {joined, &v});
      actions::table.append(-1, -1, -1);
      *joined = *close_step();
      stack::pop(1);
    }
    stack::set_last(joined);
    return;
  }
  Cell rest = *reduced;
  rest.data1 += 1;
  open_step(words::word(words::Word::append), {joined, &rest});
  actions::table.append(-1, -1, -1);
  stack::set_last(close_step());
}

}  // namespace

void reset_series_helpers() {
  g_scratch = Cell{TYPE_NONE, 0, 0, 0};
  g_scratch_held = false;
}

namespace {

constexpr Entry kSeriesHelpers[] = {
    {"rejoin", &rejoin},
};

}  // namespace

std::span<const Entry> series_helpers_table() { return kSeriesHelpers; }

}  // namespace zel::routines

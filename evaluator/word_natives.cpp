// Natives on words, contexts and cell markers: bind, in, context?, unset, new-line, new-line?
// and as (a series cell retyped within its class, never copied).
#include <array>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/native.h"
#include "datatypes/series.h"
#include "datatypes/word.h"
#include "evaluator/host_native_support.h"
#include "evaluator/value_natives.h"
#include "evaluator/word_access.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::natives {

namespace {

constexpr u32 kNewLine = 0x40000000;

bool bindable_q(u32 t) { return t >= TYPE_WORD && t <= TYPE_REFINEMENT; }

// The context a bind or in target stands for: a word's binding, an object's or a function's
// own context; 0 when there is none.
addr_t context_of(const Cell* target) {
  switch (type_of(target)) {
    case TYPE_OBJECT: case TYPE_ERROR: case TYPE_PORT: case TYPE_FUNCTION: case TYPE_ROUTINE:
      return target->data1;
    default:
      return word::any_word_q(type_of(target)) ? target->data1 : 0;
  }
}

void answer(const Cell& value) {
  *stack::arguments() = value;
  stack::keep();
}

bool any_string_q(u32 t) {
  return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_TAG ||
         t == TYPE_EMAIL || t == TYPE_REF;
}
bool as_block_q(u32 t) { return t == TYPE_BLOCK || t == TYPE_PAREN || block::path_q(t); }

// The context `in` looks in: what bind accepts, and also the argument context of a native or an
// action (payload 3 of its cell is laid out as a context), also when an op wraps it.
addr_t in_context_of(const Cell* target) {
  u32 t = type_of(target);
  if (t == TYPE_OP) t = native::wrapped_type(target);
  if (t == TYPE_NATIVE || t == TYPE_ACTION) return target->data3;
  return t == TYPE_FUNCTION || t == TYPE_ROUTINE ? target->data1 : context_of(target);
}

}  // namespace

void bind_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  const addr_t node = context_of(&args[1]);
  if (node == 0) return answer(args[0]);
  if (type_of(args) == TYPE_BLOCK) {
    const bool self = type_of(&args[1]) == TYPE_OBJECT;
    if (refinements[0] != -1) {
      const Cell copy = *block::copy_cells(args, true, true);
      args[0] = copy;
    }
    context::bind(args, node, self);
    return answer(args[0]);
  }
  if (bindable_q(type_of(args))) {
    const i32 i = context::find_word(node, static_cast<i32>(args->data2), false);
    if (i >= 0) {
      args->data1 = node;
      args->data3 = static_cast<u32>(i);
    }
  }
  stack::keep();
}

void in_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  const addr_t node = in_context_of(&args[0]);
  Cell word = args[1];
  if (node == 0 || context::bind_word(node, &word) < 0) return answer(constants::none_value);
  if (type_of(&word) == TYPE_REFINEMENT) word.header = TYPE_WORD;
  answer(word);
}

void context_q_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  if (args->data1 == 0) return answer(constants::none_value);
  const Cell owner = *context::owner(args->data1);
  answer(type_of(&owner) == TYPE_UNSET ? constants::none_value : owner);
}

void unset_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  if (type_of(args) == TYPE_WORD) {
    interpreter::assign(args, &constants::unset_value);
  } else {
    // Only a block holds words to unset; any other series holds no cells to walk.
    host_natives::require(args, std::array<u32, 1>{TYPE_BLOCK}, "word");
    const i32 head = series::head_index(args);
    for (i32 k = head; k < series::abs_length_q(args); ++k) {
      Cell* w = stack::push(block::abs_cell_at(args, k));
      if (type_of(w) == TYPE_WORD) interpreter::assign(w, &constants::unset_value);
      stack::pop(1);
    }
  }
  answer(constants::unset_value);
}

void new_line_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  const bool on = type_of(&args[1]) == TYPE_LOGIC && args[1].data1 != 0;
  const i32 head = series::head_index(args);
  const i32 length = series::abs_length_q(args);
  i32 period = 0;
  if (refinements[1] != -1) {
    period = static_cast<i32>(args[refinements[1]].data2);
    if (period < 1) fire(ErrorCategory::script, script_error::out_of_range, &args[refinements[1]]);
  } else if (refinements[0] != -1) {
    period = 1;
  }
  const auto mark = [](Cell* c, bool set) {
    if (set) c->header |= kNewLine;
    else c->header &= ~kNewLine;
  };
  if (period == 0) {
    if (head < length) mark(block::abs_cell_at(args, head), on);
  } else {
    for (i32 k = head; k < length; ++k) {
      const bool m = period == 1 || (k - head) % period == 0;
      mark(block::abs_cell_at(args, k), m == on);
    }
  }
  stack::keep();
}

void new_line_q_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  const i32 head = series::head_index(args);
  const bool marked = head >= 0 && head < series::abs_length_q(args) &&
                      (block::abs_cell_at(args, head)->header & kNewLine) != 0;
  answer(Cell{TYPE_LOGIC, marked ? 1u : 0u, 0, 0});
}

void as_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  const u32 target = type_of(&args[0]) == TYPE_DATATYPE ? args[0].data1 : type_of(&args[0]);
  const u32 from = type_of(&args[1]);
  if (!((as_block_q(target) && as_block_q(from)) ||
        (any_string_q(target) && any_string_q(from)))) {
    const Cell a{TYPE_DATATYPE, from, 0, 0};
    const Cell b{TYPE_DATATYPE, target, 0, 0};
    fire(ErrorCategory::script, script_error::not_same_class, &a, &b);
  }
  Cell r = args[1];
  cell::set_type(&r, target);
  answer(r);
}

}  // namespace zel::natives

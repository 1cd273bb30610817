// The natives that start non-local exits (break, continue, exit, return, throw) and `catch`,
// which ends a throw. break, continue, return and exit leave a pending exit code once the walk
// has trimmed the stack to their target; throw travels as a C++ throw to its catch frame.
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "evaluator/interpreter.h"
#include "evaluator/native_entries.h"
#include "evaluator/trace_events.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/throw.h"

namespace zel::natives {

namespace {

Cell body_word() { return Cell{TYPE_WORD, 0, stack::record.roles.body, kNoWordIndex}; }

bool same_word_q(const Cell* a, const Cell* b) {
  return symbol_table::resolve(static_cast<i32>(a->data2)) ==
         symbol_table::resolve(static_cast<i32>(b->data2));
}

// Whether the thrown name is accepted by the /name argument (a word or a block of words).
bool name_matches_q(const Cell* thrown, const Cell* wanted) {
  if (type_of(wanted) == TYPE_BLOCK) {
    bool found = false;
    const Cell* tail = block::tail_cell(wanted);
    for (const Cell* w = block::head_cell(const_cast<Cell*>(wanted)); w < tail; ++w) {
      if (type_of(w) != TYPE_WORD) {
        const Cell name =
            Cell{TYPE_WORD, 0, static_cast<u32>(symbol_table::make("name", 4)), kNoWordIndex};
        const Cell b = *wanted;
        fire(ErrorCategory::script, script_error::invalid_refine_arg, &name, &b);
      }
      if (!found && type_of(thrown) == TYPE_WORD && same_word_q(thrown, w)) found = true;
    }
    return found;
  }
  return type_of(thrown) == TYPE_WORD && same_word_q(thrown, wanted);
}

}  // namespace

void break_star(bool, const i32* refinements) {
  stack::throw_break(refinements[0] != -1, false);
}

void continue_star(bool, const i32*) { stack::throw_break(false, true); }

void exit_star(bool, const i32*) { stack::throw_exit(false, false); }

void return_star(bool, const i32*) { stack::throw_exit(true, false); }

void throw_star(bool, const i32* refinements) {
  if (interpreter::trace::tracing_q()) {
    interpreter::trace::fire_event(interpreter::trace::THROW, nullptr, -1, nullptr,
                                   stack::arguments());
  }
  if (refinements[0] == -1) {
    stack::record.top = stack::arguments() + 1;
    stack::push(&constants::unset_value);
  }
  stack::throw_value(stack::kThrow);
}

void catch_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  const Cell body = body_word();
  stack::mark_catch(&body);
  try {
    interpreter::eval_block(args, true);
    if (interpreter::exiting()) return;
    stack::unwind_last();
    return;
  } catch (const runtime::Throw& t) {
    if (t.code != stack::kThrow) throw;
  }
  // The walk left the catch frame current: the thrown value at its arguments[0], the name after.
  const Cell name = stack::arguments()[1];
  stack::unwind_last();
  if (refinements[0] != -1 && !name_matches_q(&name, &args[1])) {
    args[1] = name;
    stack::record.top = args + 2;
    stack::throw_value(stack::kThrow);
  }
  stack::set_pending(0);
  stack::clear_throw_frame();
  stack::keep();
  if (interpreter::trace::tracing_q()) {
    interpreter::trace::fire_event(interpreter::trace::CATCH, nullptr, -1, nullptr, args);
  }
}

}  // namespace zel::natives

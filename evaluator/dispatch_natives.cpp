// The natives that choose what to evaluate (switch, case), do, and the word natives get, set
// and value?. do of a file! or url! hands the script to the boot library's do-file.

#include <algorithm>

#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/error.h"
#include "datatypes/logic.h"
#include "datatypes/object.h"
#include "datatypes/word.h"
#include "evaluator/block_plan.h"
#include "evaluator/block_run.h"
#include "evaluator/callbacks.h"
#include "evaluator/compiled_support.h"
#include "evaluator/held_plan.h"
#include "evaluator/interpreter.h"
#include "evaluator/native_entries.h"
#include "evaluator/quiet_condition.h"
#include "evaluator/trace_events.h"
#include "evaluator/word_access.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/well_known_words.h"
#include "services/lexer_entry.h"

namespace zel::natives {

namespace {

Cell anon_word() { return Cell{TYPE_WORD, 0, stack::record.roles.anon, kNoWordIndex}; }

Cell named(const char* name, i32 length) {
  return Cell{TYPE_WORD, 0, static_cast<u32>(symbol_table::make(name, length)), kNoWordIndex};
}

// Sets each word of the block to the value at the same position of the values (the whole value
// when it is not a block or only? is set); none! past the values' end; some? skips none!.
void set_many(Cell* words, Cell* values, const object::SetArgs& args) {
  const i32 n = block::length_from_head(words);
  const bool spread = type_of(values) == TYPE_BLOCK && !args.only;
  const i32 available = spread ? block::length_from_head(values) : 0;
  for (i32 i = 0; i < n; ++i) {
    const Cell* w = block::head_cell(words) + i;
    if (!word::any_word_q(type_of(w)) || type_of(w) == TYPE_ISSUE) {
      const Cell bad = *w;
      fire(ErrorCategory::script, script_error::invalid_arg, &bad);
    }
    const Cell* v = spread ? (i < available ? block::head_cell(values) + i : nullptr) : values;
    if (v && type_of(v) == TYPE_UNSET && !args.any) {
      const Cell bad = *w;
      fire(ErrorCategory::script, script_error::need_value, &bad);
    }
  }
  for (i32 i = 0; i < n; ++i) {
    Cell w = *(block::head_cell(words) + i);
    const Cell* v =
        spread ? (i < available ? block::head_cell(values) + i : &constants::none_value) : values;
    if (args.some && type_of(v) == TYPE_NONE) continue;
    const Cell value = *v;
    interpreter::assign(&w, &value);
  }
}

// do/expand: the boot library's preprocessor expands the code's directives in place first, with
// no job and without forgetting its macros, in a frame of its own.
void expand_code(const Cell* code) {
  const Cell owner_name = word::load("preprocessor");
  const Cell owner = *context::get_address(&owner_name);
  if (type_of(&owner) != TYPE_OBJECT) fire(ErrorCategory::internal, internal_error::not_done);
  const Cell field = word::load("expand");
  Cell expand = *object::get_field(&owner, &field);
  if (type_of(&expand) != TYPE_FUNCTION) fire(ErrorCategory::internal, internal_error::not_done);
  CellRoot expand_root(expand);
  const Cell anon = anon_word();
  stack::mark_native(&anon);
  Cell* target = stack::push(code);
  callbacks::call(&expand, "expand", {target, &constants::none_value}, 0);
  stack::unwind_reset();
}

// do on a block!, paren! or hash!: the whole block, or with /next one expression whose end is
// stored into the position word; with expand the preprocessor runs over it first.
void do_block(Cell* args, i32 next, bool expand) {
  Cell code = args[0];
  CellRoot code_root(code);
  block::head_cell(&code);
  if (expand) expand_code(&code);
  if (next == -1) {
    interpreter::eval_block(&code, true);
    return;
  }
  const i32 pos = interpreter::eval_next_index(&code);
  if (interpreter::exiting()) return;
  Cell position = code;
  position.data1 = static_cast<u32>(pos);
  interpreter::assign(&args[next], &position);
}

// do on a string!: its text is loaded into a block (bound in the global context), which then
// runs as a block does, /next included.
void do_string(Cell* args, i32 next, bool expand) {
  Cell* code = stack::push(&constants::none_value);
  lexer::scan_series(code, args, -1, lexer::ScanOptions{}, nullptr);
  if (type_of(code) != TYPE_BLOCK) block::make_at(code, 0);  // a text without any value
  args[0] = *code;
  do_block(args, next, expand);
}

// do on a file! or url!: the boot library's do-file runs the script (header, folder, script
// record) with no trace callback and the /args value.
void do_script(Cell* args, const i32* refinements) {
  const Cell name = word::load("do-file");
  const Cell runner = *context::get_address(&name);
  if (type_of(&runner) != TYPE_FUNCTION) fire(ErrorCategory::internal, internal_error::not_done);
  Cell* file = stack::push(args);
  Cell* do_args = stack::push(refinements[1] == -1 ? &constants::none_value
                                                   : &args[refinements[1]]);
  const Cell result =
      callbacks::call(&runner, "do-file", {file, &constants::none_value, do_args}, 0);
  stack::set_last(&result);
}

void do_value(Cell* args, const i32* refinements) {
  const i32 next = refinements[2];
  const bool expand = refinements[0] != -1;
  switch (type_of(args)) {
    case TYPE_BLOCK: case TYPE_PAREN: case TYPE_HASH: do_block(args, next, expand); return;
    case TYPE_PATH: interpreter::eval_path(args, nullptr, 0, 0, {}); return;
    case TYPE_ERROR: error::raise(args);
    case TYPE_STRING: do_string(args, next, expand); return;
    case TYPE_FILE: case TYPE_URL: do_script(args, refinements); return;
    default: {
      interpreter::eval_single(args);
      return;
    }
  }
}

// A chosen case branch, its value chained into arguments[0], as the block evaluation runs it,
// its plan's straight part (block_plan.h) first, as a loop runs its body's: those expressions
// need no entry of their own and neither raise nor read the current code. The plans stay held
// by the running case. `resume`: -1, or where a run of the straight part made before case's
// frames opened stopped (case_chosen), the rest running as after this one's.
void run_case_branch(Cell& branch, i32 resume = -1) {
  if (interpreter::trace::state.trace) return interpreter::run_block(branch, true, nullptr, true);
  const i32 end = interpreter::clamp_to_tail(&branch);
  const i32 head = static_cast<i32>(branch.data1);
  interpreter::plan::Plan* const plan = head < end ? interpreter::plan::find(&branch) : nullptr;
  if (resume < 0 && (plan == nullptr || plan->straight.end == 0)) {
    return interpreter::run_block(branch, true, plan, false);
  }
  stack::Frame* const caller = stack::current();
  Cell* const saved = stack::open_area();
  i32 from = std::min(resume, end);
  if (resume < 0) {
    // no loop owns the run: it takes no trust and leaves none (block_plan.h)
    from = interpreter::plan::run_straight(*plan, &branch, head, end, 0, nullptr);
    if (interpreter::exiting()) return;
  }
  if (from < end) {
    if (from > head) stack::reset();
    const interpreter::CodeGuard guard;
    interpreter::state.block = &branch;
    i32 live_end = end;
    if (!interpreter::run_expressions<false>(branch, plan, from, live_end, caller)) return;
  }
  stack::close_area_last(saved);
}

// After the evaluation: the caller's function-body mark is cleared and a return or exit that
// stopped at it travels on.
void end_trace_mark(stack::Frame* marked) {
  if (marked == nullptr) return;
  stack::clear_in_func(marked);
  const u32 code = stack::pending();
  if ((code == stack::kReturn || code == stack::kExit) && stack::current() == marked) {
    stack::set_pending(0);
    stack::throw_exit(code == stack::kReturn, true);
  }
}

}  // namespace

void do_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  stack::Frame* marked = nullptr;
  bool traced = false;
  try {
    if (refinements[3] != -1) {
      marked = stack::mark_caller_in_func();
      if (!interpreter::trace::state.trace) {
        traced = true;
        interpreter::trace::start(&args[refinements[3]]);
      }
    }
    do_value(args, refinements);
  } catch (...) {
    if (marked) stack::clear_in_func(marked);
    if (traced) interpreter::trace::stop();
    throw;
  }
  if (traced) interpreter::trace::stop();
  end_trace_mark(marked);
}

void switch_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  const Cell* found = switch_find(true, true);
  if (type_of(found) == TYPE_BLOCK) {
    interpreter::eval_block(found, true);
  } else if (refinements[0] != -1) {
    interpreter::eval_block(&args[refinements[0]], true);
  } else {
    stack::set_last(&constants::none_value);
  }
  if (!interpreter::exiting()) stack::keep();
}

void case_star(bool, const i32* refinements) {
  const bool all = refinements[0] != -1;
  Cell* code = stack::push(stack::arguments());
  const i32 end = interpreter::clamp_to_tail(code);
  i32 pos = static_cast<i32>(code->data1);
  if (pos >= end) {
    stack::set_last_keep(&constants::none_value);
    return;
  }
  // below the frame, where the stack roots them: the result, and the branch block while it runs
  Cell* const result = stack::push(&constants::none_value);
  Cell* const branch = stack::push(&constants::none_value);
  const Cell anon = anon_word();
  stack::mark_native(&anon);
  // The conditions run through the block's plan, looked up when the first of them runs; a block
  // seen without one runs them all without it this time, so that its plan is not made halfway
  // through a run, before its later conditions first ran.
  interpreter::plan::HeldPlan plan(code);
  bool planned = true;
  const bool quiet = interpreter::quiet_room_q();
  while (pos < end) {
    // each condition is evaluated in case's own frame, its value left in arguments[0]
    stack::reset();
    interpreter::plan::Plan* const p = planned ? plan.get() : nullptr;
    planned = p != nullptr;
    bool hit = false;
    if (quiet && p != nullptr && !interpreter::trace::state.trace) {
      const i32 from = pos;
      pos = interpreter::quiet_conditions(*p, code, pos,
                                          std::min(end, interpreter::tail_index(code)), &hit);
      if (pos != from) *result = constants::none_value;
    }
    if (!hit) {
      if (pos >= end) break;
      Cell condition;
      i32 after = -1;
      if (quiet) after = interpreter::quiet_condition(code, pos, end, &condition);
      if (after >= 0) {
        pos = after;
      } else {
        pos = p ? interpreter::plan::run_expression(*p, code, pos, end, false, false)
                : interpreter::eval_expression(code, pos, end, false, false, false);
        if (interpreter::exiting()) return;
        condition = *stack::arguments();
      }
      if (pos >= end) {
        const Cell w = named("case", 4);
        fire(ErrorCategory::script, script_error::need_value, &w);
      }
      if (type_of(&condition) == TYPE_UNSET) fire(ErrorCategory::script, script_error::no_return);
      if (logic::false_value_q(&condition)) {
        ++pos;
        *result = constants::none_value;
        continue;
      }
    }
    *branch = *interpreter::cell_at(code, pos);
    if (type_of(branch) == TYPE_BLOCK) {
      run_case_branch(*branch);
      ++pos;
    } else {
      pos = interpreter::eval_next(code, pos, end, false);
    }
    if (interpreter::exiting()) return;
    *result = *stack::arguments();
    if (!all) break;
  }
  stack::set_last(result);
  stack::unwind_last();
  stack::keep();
}

void case_chosen(i32 at, i32 from) {
  Cell* const code = stack::push(stack::arguments());
  // below the frame, as case keeps them: the result, and the branch block while it runs
  Cell* const result = stack::push(&constants::none_value);
  Cell* const branch = stack::push(&constants::none_value);
  const Cell anon = anon_word();
  stack::mark_native(&anon);
  const interpreter::plan::Running hold;  // the branch's plan, as case's holds it
  *branch = *interpreter::cell_at(code, at);
  run_case_branch(*branch, from);
  if (interpreter::exiting()) return;
  *result = *stack::arguments();
  stack::set_last(result);
  stack::unwind_last();
  stack::keep();
}

void get_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  const bool any = refinements[0] != -1;
  switch (type_of(args)) {
    case TYPE_PATH: case TYPE_GET_PATH: case TYPE_SET_PATH: case TYPE_LIT_PATH:
      interpreter::eval_path(args, nullptr, 0, 0, {.get = true, .case_ = refinements[1] != -1});
      return;
    case TYPE_OBJECT: {
      const Cell* r = actions::reflect(args, words::symbol(words::Symbol::values));
      stack::set_last_keep(r);
      return;
    }
    default: break;
  }
  if (!word::any_word_q(type_of(args))) return;
  const Cell* v = any ? interpreter::word_value(args) : word::get_checked(args);
  stack::set_last_keep(v);
}

void set_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  const bool any = refinements[0] != -1;
  const object::SetArgs set_args{
      .any = any, .only = refinements[2] != -1, .some = refinements[3] != -1};
  if (type_of(&args[1]) == TYPE_UNSET && !any) {
    const Cell w = args[0];
    fire(ErrorCategory::script, script_error::need_value, &w);
  }
  switch (type_of(args)) {
    case TYPE_PATH: case TYPE_GET_PATH: case TYPE_SET_PATH: case TYPE_LIT_PATH: {
      const Cell value = args[1];
      args[1] = args[0];  // the path, kept on the stack
      args[0] = value;
      interpreter::eval_path(&args[1], nullptr, 0, 0,
                             {.set = true, .get = any, .case_ = refinements[1] != -1});
      if (interpreter::exiting()) return;  // a paren of the path left
      args[0] = value;
      break;
    }
    case TYPE_BLOCK: {
      const Cell anon = anon_word();
      stack::mark_native(&anon);
      set_many(&args[0], &args[1], set_args);
      stack::unwind();
      args[0] = args[1];
      break;
    }
    case TYPE_OBJECT:
      object::set_values(&args[0], &args[1], set_args);
      args[0] = args[1];
      break;
    default:
      interpreter::assign(&args[0], &args[1]);
      args[0] = args[1];
      break;
  }
  stack::keep();
}

void value_q_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  const u32 t = type_of(args);
  const Cell* v = t >= TYPE_WORD && t <= TYPE_GET_WORD ? interpreter::word_value(args) : args;
  const bool set = type_of(v) != TYPE_UNSET;
  *args = Cell{TYPE_LOGIC, set ? 1u : 0u, 0, 0};
  stack::keep();
}

}  // namespace zel::natives

// `try`: evaluates a block in a try frame (a try/all frame with /all, which also stops break,
// continue, return, exit and throw); an error raised inside becomes the result, with /keep
// carrying the words of the calls that were open where it was raised; and the handler compiled
// code runs after its own try frame caught an error.
#include "datatypes/error.h"
#include "datatypes/word.h"
#include "evaluator/compiled_support.h"
#include "evaluator/interpreter.h"
#include "evaluator/native_entries.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::natives {

namespace {

// The caught error! at the stack top; with keep, the call words are read from the frames just
// left, before anything reuses them. Without it the error keeps the frame depth it was raised at.
Cell* caught(bool keep) {
  Cell* error = stack::get_top();
  if (keep) error::fill_stack(error);
  return error;
}

bool throw_word_q(const Cell* word) {
  return word::any_word_q(type_of(word)) &&
         symbol_table::resolve(static_cast<i32>(word->data2)) ==
             symbol_table::resolve(symbol_table::make("throw", 5));
}

}  // namespace

void try_compiled(bool keep) {
  Cell* e = caught(keep);
  // a throw that found no catch is not compiled try's to end
  if (throw_word_q(error::field(e, error::TYPE)) && throw_word_q(error::field(e, error::ID))) {
    error::raise(e);
  }
  stack::adjust_post_try();
}

void try_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  const Cell name{TYPE_WORD, 0, static_cast<u32>(symbol_table::make("try", 3)), kNoWordIndex};
  if (refinements[0] != -1) stack::mark_try_all(&name);
  else stack::mark_try(&name);
  try {
    interpreter::eval_block(args, true);
    if (interpreter::exiting()) return;  // a pending exit travels on past the try frame
    stack::unwind_last();
    return;
  } catch (const FiredError& e) {
    stack::unwind_error();
    const Cell* value = e.value();
    if (value == nullptr) throw;  // no error values yet: nothing to make the result of
    stack::push(value);
    caught(refinements[1] != -1);
  }
  stack::adjust_post_try();
  stack::set_pending(0);
  if (refinements[1] != -1) stack::record.top = stack::arguments() + 1;
}

}  // namespace zel::natives

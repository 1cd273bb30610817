// `try`: evaluates a block in a try frame (a try/all frame with /all, which also stops break,
// continue, return, exit and throw); an error raised inside becomes the result, with /keep
// carrying the words of the calls that were open where it was raised.
#include "datatypes/error.h"
#include "evaluator/interpreter.h"
#include "evaluator/native_entries.h"
#include "evaluator/stack.h"
#include "runtime/fire.h"
#include "runtime/symbols.h"

namespace zel::natives {

void try_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  const Cell name{TYPE_WORD, 0, static_cast<u32>(symbol_table::make("try", 3)), 0xFFFFFFFF};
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
    Cell* error = stack::push(value);
    // with /keep the call words are read from the frames just left, before anything reuses
    // them; without it the error keeps the frame depth it was raised at
    if (refinements[1] != -1) error::fill_stack(error);
  }
  stack::adjust_post_try();
  stack::set_pending(0);
  if (refinements[1] != -1) stack::record.top = stack::arguments() + 1;
}

}  // namespace zel::natives

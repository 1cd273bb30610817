// The native code behind the reactivity engine: a chain of reactions runs inside
// `run-chain`, which evaluates the chain's code and empties the reaction queue however the
// evaluation ends: normally, by an error, by a throw or by a pending exit (break, return ...).
// A queue left non-empty would make the engine believe a chain is still running and drop
// every later change of every reactor.
//
// Bound inside `system/reactivity/check`, so it has no global word.
#include "boot/routines/routine_tables.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/series.h"
#include "evaluator/interpreter.h"
#include "runtime/stack.h"

namespace zel::routines {

namespace {

// The queue loses its values from its own position on; nothing is told of it (the queue is
// the engine's own block) and nothing is allocated, so this is safe while an exception
// travels.
void empty_queue(Cell* queue) {
  series::clamp_head(queue);
  block::set_length(queue, series::head_index(queue));
}

// Arguments: the chain's code (a block) and the queue (a block). Both are cells of the value
// stack, which never moves, so they stay valid however deep the chain's evaluation goes.
void run_chain() {
  Cell* const args = stack::arguments();
  try {
    interpreter::eval_block(&args[0], true);
  } catch (...) {
    empty_queue(&args[1]);
    throw;
  }
  empty_queue(&args[1]);
  if (!interpreter::exiting()) stack::set_last(&constants::unset_value);
}

constexpr Entry kReactivity[] = {
    {"run-chain", &run_chain},
};

}  // namespace

std::span<const Entry> reactivity_table() { return kReactivity; }

}  // namespace zel::routines

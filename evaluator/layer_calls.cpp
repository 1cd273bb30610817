// Fills the lower layers' interfaces with the evaluator's functions.
#include "evaluator/layer_calls.h"

#include "datatypes/evaluator_calls.h"
#include "evaluator/callbacks.h"
#include "evaluator/interpreter.h"
#include "evaluator/spec_layout.h"
#include "evaluator/trace_events.h"
#include "runtime/fire_hooks.h"

namespace zel::interpreter {

namespace {

// Errors reach the tracer only while tracing is on; otherwise the call does nothing.
void tell_tracer(const Cell* error) {
  if (trace::tracing_q()) trace::fire_error(error);
}

}  // namespace

void fill_layer_calls() {
  // The table is filled by position, so this order must match the fields of
  // evaluator_calls::Table. The last entry reports whether a spec entry is the return slot.
  evaluator_calls::table = evaluator_calls::Table{
      &callbacks::call,
      &callbacks::call_cells,
      &eval_for_native,
      &current_code,
      &tell_tracer,
      [](const Cell* function) { return spec_layout(function); },
      [](const Cell* entry) { return arg_kind(entry) == ARG_RETURN; },
  };
  // The runtime's error hook shares the same forwarder, so both layers report errors to the tracer
  // alike.
  fire_hooks::hooks.heard = &tell_tracer;
}

}  // namespace zel::interpreter

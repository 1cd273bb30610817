// construct (an object from a spec, values unevaluated) and extend (a map! from a spec; an
// object! cannot be extended in place).
#include "datatypes/map.h"
#include "datatypes/object.h"
#include "evaluator/native_entries.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::natives {

void construct_star(bool, const i32* refinements) {
  Cell* args = stack::arguments();
  const Cell* prototype = refinements[0] != -1 ? &args[refinements[0]] : nullptr;
  const Cell* made = object::make_at(&args[0], prototype, refinements[1] != -1);
  stack::set_last_keep(made);
}

// A map! takes the spec's pairs (case-sensitive keys with /case); an object! cannot be
// extended in place and raises not-done.
void extend_star(bool, const i32* refinements) {
  Cell* args = stack::arguments();
  if (type_of(&args[0]) != TYPE_MAP) fire(ErrorCategory::internal, internal_error::not_done);
  if (type_of(&args[1]) != TYPE_BLOCK) {
    const Cell spec = args[1];
    fire(ErrorCategory::script, script_error::invalid_arg, &spec);
  }
  map::extend(&args[0], &args[1], refinements[0] != -1);
}

}  // namespace zel::natives

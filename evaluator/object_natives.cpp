// construct (an object from a spec, values unevaluated) and extend (a map! from a spec; an
// object! cannot be extended in place).
#include "datatypes/object.h"
#include "evaluator/native_entries.h"
#include "evaluator/stack.h"
#include "runtime/fire.h"

namespace zel::natives {

void construct_star(bool, const i32* refinements) {
  Cell* args = stack::arguments();
  const Cell* prototype = refinements[0] != -1 ? &args[refinements[0]] : nullptr;
  const Cell* made = object::make_at(&args[0], prototype, refinements[1] != -1);
  stack::set_last_keep(made);
}

void extend_star(bool, const i32*) {
  // An object! raises not-done by the language's definition; extending a map! needs the map!
  // datatype, which is not there yet: the same error.
  fire(ErrorCategory::internal, internal_error::not_done);
}

}  // namespace zel::natives

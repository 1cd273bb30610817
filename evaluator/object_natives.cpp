// extend: a map! is extended from a spec block; an object! cannot be extended in place.
#include "evaluator/native_entries.h"
#include "evaluator/stack.h"
#include "runtime/fire.h"

namespace zel::natives {

void extend_star(bool, const i32*) {
  // objects: not done by design of the language; maps: the map! datatype is not there yet
  fire(ErrorCategory::internal, internal_error::not_done);
}

}  // namespace zel::natives

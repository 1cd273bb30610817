// Refinement and argument error raisers of the series actions.
#include "datatypes/series_errors.h"

#include "datatypes/names.h"
#include "runtime/fire.h"

namespace zel::series_errors {

// The refinement name becomes a refinement word, and the value is copied into a local cell for the
// error.
void invalid_refine_arg(const char* refinement, const Cell* value) {
  const Cell word = names::word(refinement, TYPE_REFINEMENT);
  const Cell v = *value;
  fire(ErrorCategory::script, script_error::invalid_refine_arg, &word, &v);
}

void out_of_range(const Cell* value) {
  const Cell v = *value;
  fire(ErrorCategory::script, script_error::out_of_range, &v);
}

// The integer is wrapped in an integer! cell with the value in data2, where integer cells hold it.
void out_of_range(i32 value) {
  const Cell v{TYPE_INTEGER, 0, static_cast<u32>(value), 0};
  fire(ErrorCategory::script, script_error::out_of_range, &v);
}

void bad_refines() { fire(ErrorCategory::script, script_error::bad_refines); }

void invalid_arg(const Cell* value) {
  const Cell v = *value;
  fire(ErrorCategory::script, script_error::invalid_arg, &v);
}

// Memory and unfinished-feature errors are internal, not script errors.
void no_memory() { fire(ErrorCategory::internal, internal_error::no_memory); }

void not_done() { fire(ErrorCategory::internal, internal_error::not_done); }

}  // namespace zel::series_errors

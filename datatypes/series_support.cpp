// Refinement error raisers and the owner report hook of the series-editing actions.
#include "datatypes/series_support.h"

#include "datatypes/constants.h"
#include "datatypes/names.h"
#include "datatypes/registry.h"
#include "evaluator/actions.h"
#include "runtime/fire.h"
#include "runtime/memory.h"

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

// The integer is wrapped in an integer! cell with the value in data2.
void out_of_range(i32 value) {
  const Cell v{TYPE_INTEGER, 0, static_cast<u32>(value), 0};
  fire(ErrorCategory::script, script_error::out_of_range, &v);
}

// Uses the catalog position held in this header rather than the shared error list.
void bad_refines() { fire(ErrorCategory::script, bad_refines_id); }

void invalid_arg(const Cell* value) {
  const Cell v = *value;
  fire(ErrorCategory::script, script_error::invalid_arg, &v);
}

void no_memory() { fire(ErrorCategory::internal, internal_error::no_memory); }

void not_done() { fire(ErrorCategory::internal, internal_error::not_done); }

}  // namespace zel::series_errors

namespace zel::owner {

namespace {
// The installed checker, null until set_checker is called.
Checker installed = nullptr;
}  // namespace

void set_checker(Checker checker) { installed = checker; }

// Without a checker, a buffer or the owned flag nothing is reported. A null value reaches the
// handler as none, and callers get no word on whether it ran.
void check(Cell* series, Event event, const Cell* value, i32 index, i32 part) {
  if (installed == nullptr || series->data2 == 0) return;
  if ((memory::series_of(series->data2)->flags & series_flag::owned) == 0) return;
  installed(series, event, value ? value : &constants::none_value, index, part);
}

}  // namespace zel::owner

namespace zel::series_compare {

// Built-in types and types with a registry compare handler go to compare_value. Other types
// compare their three payload words as unsigned, in order, and answer -2 when the second value's
// type differs.
i32 values(Cell* value1, Cell* value2, i32 op) {
  const u32 t = type_of(value1);
  const bool built_in = t == TYPE_LOGIC || (t >= TYPE_NATIVE && t <= TYPE_FUNCTION) ||
                        t == TYPE_ROUTINE;
  if (built_in || datatype::row(t).compare != nullptr) {
    return actions::compare_value(value1, value2, op);
  }
  if (type_of(value2) != t) return -2;
  const u32 a[3] = {value1->data1, value1->data2, value1->data3};
  const u32 b[3] = {value2->data1, value2->data2, value2->data3};
  for (int i = 0; i < 3; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace zel::series_compare

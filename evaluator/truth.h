// The truth rule of the conditionals and loops: none! and false are false, every other value
// is true. The lenient form (if, unless, any, all, remove-each) counts unset! as true; the
// strict form (either, while, until) raises `no-return` for it.
#pragma once
#include "datatypes/logic.h"
#include "runtime/fire.h"

namespace zel::natives {

inline bool true_q(const Cell* value) { return !logic::false_value_q(value); }

inline bool strict_true_q(const Cell* value) {
  if (type_of(value) == TYPE_UNSET) fire(ErrorCategory::script, script_error::no_return);
  return !logic::false_value_q(value);
}

}  // namespace zel::natives

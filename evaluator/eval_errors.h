// Positions in the error catalog of the ids the evaluator raises (category script, throw and
// internal), beside those runtime/fire.h already names.
#pragma once
#include "runtime/fire.h"

namespace zel::eval_error {

// script
inline constexpr int need_value = 3;
inline constexpr int not_defined = 4;
inline constexpr int not_in_context = 5;
inline constexpr int no_arg = 6;
inline constexpr int no_op_arg = 16;
inline constexpr int bad_func_def = 23;
inline constexpr int no_refine = 26;
inline constexpr int bad_refine = 28;
inline constexpr int dup_refine = 29;
inline constexpr int word_first = 30;
inline constexpr int empty_path = 31;
inline constexpr int unset_path = 32;
inline constexpr int invalid_path_set = 34;
inline constexpr int invalid_path_get = 35;

// throw
inline constexpr int while_cond = 6;

// internal
inline constexpr int zel_system = 14;

}  // namespace zel::eval_error

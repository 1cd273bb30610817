// Positions in the error catalog of the ids the evaluator raises beside those runtime/fire.h
// names, computed from the catalog table.
#pragma once
#include "runtime/fire.h"

namespace zel::eval_error {

// Each constant is fixed at compile time by looking up its catalog name in the script category;
// the inline constexpr definitions give every file that includes this header the same positions.
inline constexpr int need_value = detail::script("need-value");
inline constexpr int not_defined = detail::script("not-defined");
inline constexpr int not_in_context = detail::script("not-in-context");
inline constexpr int no_arg = detail::script("no-arg");
inline constexpr int no_op_arg = detail::script("no-op-arg");
inline constexpr int bad_func_def = detail::script("bad-func-def");
inline constexpr int no_refine = detail::script("no-refine");
inline constexpr int bad_refine = detail::script("bad-refine");
inline constexpr int dup_refine = detail::script("dup-refine");
inline constexpr int word_first = detail::script("word-first");
inline constexpr int empty_path = detail::script("empty-path");
inline constexpr int unset_path = detail::script("unset-path");
inline constexpr int invalid_path_set = detail::script("invalid-path-set");
inline constexpr int invalid_path_get = detail::script("invalid-path-get");

// This one lies outside the script category, so it uses the general lookup with the throw category
// named explicitly.
inline constexpr int while_cond = detail::id(ErrorCategory::throw_, "while-cond");

// The single id here comes from the internal category.
inline constexpr int zel_system = detail::internal("zel-system");

}  // namespace zel::eval_error

// The entries of the natives that evaluate and build values: conditionals and loops, output and
// comparison, numbers, case and coercion, reducing, composing, binding, the set operations,
// memory statistics, word and marker natives, transcode and apply. Each follows the native
// calling convention of natives.h (check? first, one integer per refinement, the result left in
// arguments[0]).
#pragma once
#include "runtime/cell.h"

namespace zel::natives {

#define ZEL_VALUE_NATIVES(X)                                                                  \
  X(if_star) X(unless_star) X(either_star) X(any_star) X(all_star) X(while_star)            \
  X(until_star) X(loop_star) X(repeat_star) X(forever_star) X(foreach_star) X(forall_star)  \
  X(remove_each_star) X(print_star) X(prin_star) X(equal_q_star) X(not_equal_q_star)        \
  X(strict_equal_q_star) X(lesser_q_star) X(greater_q_star) X(lesser_or_equal_q_star)       \
  X(greater_or_equal_q_star) X(same_q_star) X(not_star) X(type_q_star) X(reduce_star)       \
  X(compose_star) X(stats_star) X(bind_star) X(in_star) X(union_star) X(intersect_star)     \
  X(unique_star) X(difference_star) X(exclude_star) X(complement_q_star) X(negative_q_star) \
  X(positive_q_star) X(max_star) X(min_star) X(shift_star) X(to_hex_star) X(sine_star)      \
  X(cosine_star) X(tangent_star) X(arcsine_star) X(arccosine_star) X(arctangent_star)       \
  X(arctangent2_star) X(NaN_q_star) X(log_2_star) X(log_10_star) X(log_e_star) X(exp_star)  \
  X(square_root_star) X(uppercase_star) X(lowercase_star) X(as_pair_star)                   \
  X(as_point2D_star) X(as_point3D_star) X(as_money_star) X(unset_star) X(new_line_star)     \
  X(new_line_q_star) X(context_q_star) X(sign_q_star) X(as_star) X(zero_q_star)             \
  X(size_q_star) X(transcode_star) X(apply_star)

#define ZEL_DECLARE_NATIVE(name) void name(bool check, const i32* refinements);
ZEL_VALUE_NATIVES(ZEL_DECLARE_NATIVE)
#undef ZEL_DECLARE_NATIVE

// 1 after a `print`, 0 after a `prin`: whether the last printed text ended with a line end.
extern i32 last_lf_q;

}  // namespace zel::natives

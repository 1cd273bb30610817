// Positions in the error catalog of the ids the value natives raise beside those of fire.h and
// eval_errors.h, computed from the catalog table.
#pragma once
#include "runtime/fire.h"

namespace zel::native_error {

inline constexpr int bad_loop_series = detail::script("bad-loop-series");
inline constexpr int expect_val = detail::script("expect-val");
inline constexpr int not_same_class = detail::script("not-same-class");
inline constexpr int not_same_type = detail::script("not-same-type");
inline constexpr int bad_denom = detail::script("bad-denom");

}  // namespace zel::native_error

// Small arithmetic helpers of the runtime base.
#pragma once
#include "runtime/arena.h"

namespace zel::runtime {

// value rounded up to a multiple of `multiple`, a power of two.
constexpr i32 round_to(i32 value, i32 multiple) { return (value + multiple - 1) & ~(multiple - 1); }

// The angle in degrees folded for the trigonometric function named by mode (0 tangent,
// 1 cosine, 2 sine), in radians: the fold keeps the function's value.
double degrees_to_radians(double angle, i32 mode);

}  // namespace zel::runtime

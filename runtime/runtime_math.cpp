// Degree folding for the trigonometric natives.
#include "runtime/runtime_math.h"

#include <cmath>

namespace zel::runtime {

double degrees_to_radians(double a, i32 mode) {
  constexpr double kPi = 3.141592653589793;
  a = std::fmod(a, 360.0);
  if (a > 180 || a < -180) a = a < 0 ? a + 360 : a - 360;
  // Mode 1 keeps any angle already in [-180, 180]; for 150, mode 2 gives 30 (same sine) and mode 0
  // gives -30 (same tangent).
  if (a > 90 || a < -90) {
    if (mode == 0) a = a < 0 ? a + 180 : a - 180;
    if (mode == 2) a = a < 0 ? -180 - a : 180 - a;
  }
  return a * kPi / 180;
}

}  // namespace zel::runtime

// recycle: /on and /off switch the collector on and off and answer unset; otherwise one cycle
// runs at once, even while the collector is off, and the answer is the bytes still in use (an
// integer!, or a float! beyond the integer! range).
#include "datatypes/constants.h"
#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "evaluator/host_native_support.h"
#include "evaluator/host_natives.h"
#include "evaluator/memory_in_use.h"
#include "runtime/collector.h"

namespace zel::natives {

namespace {

using namespace host_natives;

constexpr i32 kOn = 0;
constexpr i32 kOff = 1;
constexpr double kLargestInteger = 2147483647.0;

}  // namespace

void recycle_star(bool, const i32* refinements) {
  if (used(refinements, kOn) || used(refinements, kOff)) {
    // /off wins when both are given: the collector stays off rather than half-switched.
    collector::state.active = !used(refinements, kOff);
    stack::set_last(&constants::unset_value);
    return;
  }
  collector::do_cycle();
  const double in_use = memory_in_use::bytes();
  if (in_use <= kLargestInteger) {
    integer::make_at(stack::argument(0), static_cast<i32>(in_use));
  } else {
    float_::make_at(stack::argument(0), in_use);
  }
}

}  // namespace zel::natives

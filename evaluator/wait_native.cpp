// wait: sleeps for a number of seconds (an integer!, a float! or a time!, which already counts
// seconds) and answers none. Other values the spec lets through (a block! of events, none!)
// have no meaning without an event loop: they raise invalid-arg. /all changes nothing. After
// the sleep the text UI, when one is shown, serves its pending events (the wait hook).
#include <array>

#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "evaluator/host_native_support.h"
#include "evaluator/host_natives.h"
#include "platform/clock.h"

namespace zel::natives {

using namespace host_natives;

namespace {

void (*wait_hook)() = nullptr;

}  // namespace

void set_wait_hook(void (*hook)()) { wait_hook = hook; }

void wait_star(bool, const i32*) {
  const Cell* value = stack::argument(0);
  double seconds = 0.0;
  switch (type_of(value)) {
    case TYPE_INTEGER: seconds = integer::get(value); break;
    case TYPE_FLOAT: case TYPE_TIME: seconds = float_::get(value); break;
    default: invalid_arg(value);
  }
  platform::wait(seconds);
  if (wait_hook != nullptr) wait_hook();
  result_none();
}

}  // namespace zel::natives

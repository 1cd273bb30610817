// The native code behind the system object's handlers: the float printer's switch and the
// question whether the caller of `system/state/interpreted?` was reached from the interpreter.
//
// Both are bound inside the handler functions themselves, so they have no global word.
#include "boot/routines/routine_tables.h"
#include "datatypes/constants.h"
#include "datatypes/float.h"
#include "runtime/stack.h"

namespace zel::routines {

namespace {

void set_logic(bool v) { stack::set_last(v ? &constants::true_value : &constants::false_value); }

// The routine's typed argument admits only a logic!; the flag is read by every float form.
void set_float_pretty_print() {
  float_::pretty_print_q = stack::arguments()[0].data1 != 0;
  stack::set_last(&constants::unset_value);
}

// The routine runs inside the body of the function that asks; the frames of that function and
// of everything it opened are skipped, so the answer is about who called it. Blocks open no
// frames, so the interpreter's mark on the function's own frame (it opened that frame for the
// call) counts as well as one on a frame below.
void called_from_interpreter_q() {
  stack::Frame* f = stack::current();
  while (f > stack::record.cbottom && stack::frame_type(f) != stack::FUNCTION) --f;
  const bool found = f >= stack::record.cbottom && stack::frame_type(f) == stack::FUNCTION;
  set_logic(found && ((f->header & stack::kInterp) != 0 || stack::eval_q(f, false)));
}

constexpr Entry kSystem[] = {
    {"set-float-pretty-print", &set_float_pretty_print},
    {"called-from-interpreter?", &called_from_interpreter_q},
};

}  // namespace

std::span<const Entry> system_table() { return kSystem; }

}  // namespace zel::routines

// The evaluator's side of the interfaces that the layers below it own: the datatypes' calls into
// the evaluator (datatypes/evaluator_calls.h) and the runtime's error hooks (runtime/fire_hooks.h,
// the tracer's ear). `interpreter::init` fills them.
#pragma once

namespace zel::interpreter {

void fill_layer_calls();

}  // namespace zel::interpreter

// Boot routines that look at the evaluation stack for the debugger and the tracers: its size,
// a copy of one of its cells, the current arguments base, the active calls, whether trace
// events are being sent, the switch that pauses and resumes them, and whether a block is the
// boot library's code.
//
// Cell positions are counted from the stack bottom: `frame-index?` and `collect-calls` answer
// the number of cells below an arguments base, `pick-stack` takes 1 for the bottom cell.
#include "boot/routines/routine_tables.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "evaluator/boot_code.h"
#include "evaluator/trace_events.h"
#include "runtime/stack.h"

namespace zel::routines {

namespace {

void set_integer(i32 v) {
  const Cell c{TYPE_INTEGER, 0, static_cast<u32>(v), 0};
  stack::set_last(&c);
}

i32 cells_below(const Cell* c) { return static_cast<i32>(c - stack::record.bottom); }

void stack_size_q() { set_integer(stack::size()); }

void pick_stack() {
  const i32 index = static_cast<i32>(stack::arguments()->data2);
  if (index > 0 && index < stack::size()) {
    const Cell c = stack::record.bottom[index - 1];
    stack::set_last(&c);
  } else {
    stack::set_last(&constants::none_value);
  }
}

void frame_index_q() { set_integer(cells_below(stack::arguments())); }

bool named_call_q(const stack::Frame* f) {
  const auto& roles = stack::record.roles;
  return f->symbol != 0 && f->symbol != roles.body && f->symbol != roles.anon;
}

// Appends, innermost first, each named call's word and its own arguments base.
void collect_calls() {
  Cell* target = stack::arguments();
  for (const stack::Frame* f = stack::record.ctop; f > stack::record.cbottom;) {
    --f;
    if (named_call_q(f)) {
      // bound where the naming word was, so that its value can be read
      const i32 index = f->name_context != 0
                            ? context::find_word(f->name_context, static_cast<i32>(f->symbol), false)
                            : -1;
      const Cell word{TYPE_WORD, f->name_context, f->symbol, static_cast<u32>(index)};
      const Cell* base = arena::as<Cell>(f->base);
      const Cell position{TYPE_INTEGER, 0, static_cast<u32>(cells_below(base)), 0};
      block::append_cell(target, &word);
      block::append_cell(target, &position);
    }
  }
}

void tracing_q() {
  stack::set_last(interpreter::trace::tracing_q() ? &constants::true_value
                                                  : &constants::false_value);
}

// Pauses (false) or resumes (true) the events of the running trace; without one it does nothing.
void set_tracing() {
  auto& trace = interpreter::trace::state;
  trace.tracing = stack::arguments()->data1 != 0 && trace.trace;
  stack::set_last(&constants::unset_value);
}

// Whether a block is code of the boot library, which the tools do not step into.
void boot_code_q() {
  stack::set_last(boot_code::is(stack::arguments()) ? &constants::true_value
                                                     : &constants::false_value);
}

constexpr Entry kStack[] = {
    {"stack-size?", &stack_size_q},   {"pick-stack", &pick_stack},
    {"frame-index?", &frame_index_q}, {"collect-calls", &collect_calls},
    {"tracing?", &tracing_q},         {"set-tracing", &set_tracing},
    {"boot-code?", &boot_code_q},
};

}  // namespace

std::span<const Entry> stack_table() { return kStack; }

}  // namespace zel::routines

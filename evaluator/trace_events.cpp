// Sending trace events to the tracer: a function call on top of the traced evaluation's stack,
// which finds the stack unchanged when the tracer returns normally.
#include "evaluator/trace_events.h"

#include <cstring>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "evaluator/boot_code.h"
#include "evaluator/callbacks.h"
#include "evaluator/interpreter.h"
#include "evaluator/spec_layout.h"
#include "runtime/collector.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::interpreter::trace {

State state{};

namespace {

constexpr const char* kEventNames[] = {"init",  "end",  "prolog", "epilog", "enter", "exit",
                                       "open",  "return", "fetch", "push", "set",  "call",
                                       "error", "throw", "catch", "expr"};
constexpr i32 kEvents = 16;
// The tracer's arguments: event, code, offset, value, ref and frame.
constexpr i32 kArguments = 6;

i32 event_symbol(i32 i) {
  return symbol_table::make(kEventNames[i], static_cast<i32>(std::strlen(kEventNames[i])));
}

i32 event_index(u32 event) {
  i32 i = 0;
  while ((1u << i) != event) ++i;
  return i;
}

// The events that stay out of the library's code; init, end, error, throw and catch always go.
constexpr u32 kStepEvents = FETCH | PUSH | OPEN | CALL | RETURN | SET | ENTER | EXIT | PROLOG |
                            EPILOG | EXPR;

bool from_boot_code_q(u32 event, const Cell* code) {
  return (event & kStepEvents) && code != nullptr && boot_code::is(code);
}

bool ref_event_q(u32 event) {
  return event == SET || event == PROLOG || event == EPILOG || event == RETURN || event == CALL;
}

// The local slots the tracer's spec asks for: /local and the words after it.
i32 local_slots(const Cell* tracer) {
  const Cell* layout = spec_layout(tracer);
  const i32 n = block::length_from_head(layout);
  if (n == 0) return 0;
  const Cell* last = block::abs_cell_at(layout, static_cast<i32>(layout->data1) + n - 1);
  return type_of(last) == TYPE_INTEGER ? static_cast<i32>(last->data2) : 0;
}

void push_code(const Cell* code, i32 offset) {
  if (code == nullptr) {
    stack::push(&constants::none_value);
    offset = -1;
  } else {
    stack::push(code);
    const i32 length = block::length_from_head(code);
    if (offset < 0 || offset > length) offset = -1;
  }
  const Cell o{TYPE_INTEGER, 0, static_cast<u32>(offset), 0};
  stack::push(&o);
}

void push_or_none(const Cell* value) {
  const bool empty = value == nullptr || (value->header == 0 && value->data1 == 0 &&
                                          value->data2 == 0 && value->data3 == 0);
  stack::push(empty ? &constants::none_value : value);
}

}  // namespace

u32 trace_mask(const Cell* handler) {
  const Cell* body = more_cell(handler, 0);
  if (type_of(body) != TYPE_BLOCK || block::length_from_head(body) <= 0) return kAllEvents;
  const Cell* words = block::head_cell(const_cast<Cell*>(body));
  if (type_of(words) != TYPE_BLOCK) return kAllEvents;
  u32 mask = 0;
  const Cell* tail = block::tail_cell(words);
  for (const Cell* w = block::head_cell(const_cast<Cell*>(words)); w < tail; ++w) {
    if (type_of(w) != TYPE_WORD) continue;
    const i32 s = symbol_table::resolve(static_cast<i32>(w->data2));
    for (i32 i = 0; i < kEvents; ++i) {
      if (symbol_table::resolve(event_symbol(i)) == s) mask |= 1u << i;
    }
  }
  return mask;
}

void fire_event(u32 event, const Cell* code, i32 offset, const Cell* ref, const Cell* value) {
  if (!(state.mask & event) || type_of(&state.tracer) != TYPE_FUNCTION) return;
  if (code == nullptr && (event & kStepEvents) && state.code != nullptr) {
    code = state.code;
    offset = state.pos - static_cast<i32>(code->data1);
  }
  // The code cell may be a stack slot (`do` of one value evaluates it in a block made there),
  // which the pushes below can overwrite, or which may already hold the result: it is copied
  // first, and reported only while it still holds code.
  Cell code_copy{TYPE_NONE, 0, 0, 0};
  if (code != nullptr && block::any_block_q(type_of(code))) code_copy = *code;
  code = type_of(&code_copy) == TYPE_NONE ? nullptr : &code_copy;
  if (from_boot_code_q(event, code)) return;
  // Off before the first push: a push that overflows the stack raises an error, whose own event
  // must not come back here. Like any error of the event's call, it leaves tracing off.
  state.tracing = false;
  Cell* const top = stack::record.top;
  stack::Frame* const ctop = stack::record.ctop;
  const Cell frame{TYPE_PAIR, 0,
                   static_cast<u32>(stack::arguments() - stack::record.bottom),
                   static_cast<u32>(top - stack::record.bottom)};
  // The cell at the old top may be a value in the making: the tracer's pushes go past it and it
  // is put back afterwards. It is no root meanwhile, since it may as well be stale, naming nodes
  // freed long ago; a cell the caller hands as the event's value or ref is a real value, and
  // stays as it is.
  const Cell kept = *top;
  const bool handed = value == top || ref == top;
  if (!handed) top->header = TYPE_UNSET;
  ++stack::record.top;
  Cell tracer = state.tracer;
  CellRoot tracer_root(tracer);
  const Cell name{TYPE_WORD, 0, static_cast<u32>(symbol_table::make("<interp-callback>", 17)),
                  kNoWordIndex};
  stack::mark_func(&name, tracer.data1);
  if (event == ERROR && value == nullptr) value = ref;  // raisers may hand the error as ref
  const Cell word{TYPE_WORD, 0, static_cast<u32>(event_symbol(event_index(event))), kNoWordIndex};
  stack::push(&word);
  push_code(code, offset);
  push_or_none(value);
  push_or_none(ref_event_q(event) ? ref : nullptr);
  stack::push(&frame);
  callbacks::push_refinement_slots(&tracer, kArguments);
  if (state.locals > 0) {
    stack::push(&constants::false_value);
    for (i32 i = 1; i < state.locals; ++i) stack::push(&constants::none_value);
  }
  call_function(&tracer, tracer.data1, &name, 0);
  state.tracing = true;
  stack::unwind_func();
  stack::record.top = top;
  stack::record.ctop = ctop;
  if (!handed) *top = kept;
}

void fire_error(const Cell* error) {
  const u32 pending = stack::pending();
  stack::set_pending(0);
  const Cell value = *error;
  fire_event(ERROR, nullptr, 0, &value, nullptr);
  stack::set_pending(pending);
}

void start(const Cell* handler) {
  state.tracer = *handler;
  state.locals = local_slots(&state.tracer);
  state.mask = trace_mask(&state.tracer);
  state.trace = true;
  state.tracing = true;
  fire_event(INIT, nullptr, -1, nullptr, nullptr);
}

void stop() {
  const u32 code = stack::pending();
  stack::set_pending(0);
  if (state.tracing) fire_event(END, nullptr, -1, nullptr, nullptr);
  state.tracer = constants::none_value;
  state.trace = false;
  state.tracing = false;
  stack::set_pending(code);
}

void mark_roots() { collector::mark_block(&state.tracer, &state.tracer + 1); }

}  // namespace zel::interpreter::trace

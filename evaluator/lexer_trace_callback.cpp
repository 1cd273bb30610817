// Trace events of a lexer run delivered to a handler written in the language
// (lexer_trace_callback.h). The run speaks in offsets from its input start (characters for a
// string source); the handler sees the source series at that position, and a position it sets
// in `input` becomes the run's next position.
#include "evaluator/lexer_trace_callback.h"

#include <cstring>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/constants.h"
#include "datatypes/function.h"
#include "datatypes/logic.h"
#include "datatypes/names.h"
#include "datatypes/object.h"
#include "datatypes/pair.h"
#include "datatypes/registry.h"
#include "datatypes/word.h"
#include "evaluator/interpreter.h"
#include "evaluator/stack.h"
#include "runtime/roots.h"
#include "runtime/symbols.h"

namespace zel::lexer_trace {

namespace {

constexpr const char* kEventNames[lexer::kEventCount] = {"prescan", "scan", "load",
                                                         "open",    "close", "error"};
i32 symbol_of(const char* name) {
  return symbol_table::resolve(symbol_table::make(name, static_cast<i32>(std::strlen(name))));
}

Cell field_of(const Cell* object, const char* name) {
  if (type_of(object) != TYPE_OBJECT) return constants::none_value;
  const Cell word = names::word(name);
  const Cell* value = object::get_field(object, &word);
  return value ? *value : constants::none_value;
}

// A token without a datatype is named by its class in system/lexer/exit-states (the list runs
// in class order from the end-of-input class); none when that list is not a block.
Cell exit_state_word(i32 token_class) {
  const Cell system_word = word::load("system");
  const Cell* system = context::get_address(&system_word);
  const Cell lexer = field_of(system, "lexer");
  Cell states = field_of(&lexer, "exit-states");
  if (type_of(&states) != TYPE_BLOCK || token_class >= block::zs_length_q(&states)) {
    return constants::none_value;
  }
  return block::zs_head(&states)[token_class];
}

Cell type_argument(i32 type) {
  if (type > 0) return datatype::value(static_cast<u32>(type));
  if (type < 0) return exit_state_word(-type - 1);
  return constants::none_value;
}

u32 event_mask(const Cell* handler) {
  if (type_of(handler) != TYPE_FUNCTION) return lexer::kAllEvents;
  Cell body = *function::more(handler, function::BODY);
  if (type_of(&body) != TYPE_BLOCK || block::zs_length_q(&body) <= 0) return lexer::kAllEvents;
  Cell first = *block::zs_head(&body);
  if (type_of(&first) != TYPE_BLOCK || block::zs_length_q(&first) <= 0) return lexer::kAllEvents;
  u32 mask = 0;
  const i32 n = block::zs_length_q(&first);
  for (i32 i = 0; i < n; ++i) {
    const Cell* w = block::zs_head(&first) + i;
    if (type_of(w) != TYPE_WORD) continue;
    for (i32 e = 0; e < lexer::kEventCount; ++e) {
      if (symbol_of(kEventNames[e]) == symbol_table::resolve(static_cast<i32>(w->data2))) {
        mask |= 1u << e;
      }
    }
  }
  return mask;
}

// The number of arguments the handler's spec asks for (the words before its first refinement).
i32 arity(const Cell* handler) {
  Cell spec{TYPE_BLOCK, 0, handler->data2, 0};
  const i32 n = block::zs_length_q(&spec);
  const Cell* v = block::zs_head(&spec);
  i32 count = 0;
  for (i32 i = 0; i < n && type_of(v + i) != TYPE_REFINEMENT; ++i) {
    const u32 t = type_of(v + i);
    if (t == TYPE_WORD || t == TYPE_LIT_WORD || t == TYPE_GET_WORD) ++count;
  }
  return count;
}

// Calls the handler in its own frame with the five event arguments, as many as its spec takes
// (none for any further one); answers its result and leaves the `input` it ended with in
// `input`.
Cell call(const Cell* handler, Cell* input, const Cell* event, const Cell* type, i32 line,
          const Cell* token) {
  Cell fn = *handler;
  const CellRoot keep(fn);
  const Cell frame_name = word::load("<lexer-callback>");
  const i32 takes = arity(&fn);
  const Cell line_value{TYPE_INTEGER, 0, static_cast<u32>(line), 0};
  const Cell* const arguments[] = {event, input, type, &line_value, token};
  Cell* const top = stack::record.top;
  stack::mark_func(&frame_name, fn.data1);
  Cell* const base = stack::record.arguments;
  for (i32 i = 0; i < takes; ++i) {
    stack::push(i < 5 ? arguments[i] : &constants::none_value);
  }
  if (type_of(&fn) == TYPE_ROUTINE) {
    interpreter::call_routine(&fn);
  } else {
    const i32 locals = function::count_args(fn.data2, 0, false);
    if (locals > 0) function::push_locals(locals);
    interpreter::call_function(&fn, 0, &frame_name, 0);
  }
  const Cell result = *base;
  if (takes >= 2) *input = base[1];
  stack::unwind_func();
  stack::record.top = top;
  return result;
}

bool deliver(void* data, lexer::EventArgs& args) {
  const Handler& h = *static_cast<Handler*>(data);
  Cell event = word::load(kEventNames[static_cast<i32>(args.event)]);
  const CellRoot keep_event(event);
  Cell type = type_argument(args.type);
  const CellRoot keep_type(type);
  Cell token = args.value ? *args.value
                          : Cell{TYPE_PAIR, 0, args.token_start + 1, args.token_end + 1};
  const CellRoot keep_token(token);
  Cell input = *h.source;
  input.data1 += args.input;
  const CellRoot keep_input(input);
  const Cell result = call(h.handler, &input, &event, &type, args.line, &token);
  if (type_of(&input) == type_of(h.source) && input.data2 == h.source->data2 &&
      input.data1 >= h.source->data1) {
    args.input = input.data1 - h.source->data1;
  }
  return !logic::false_value_q(&result);
}

}  // namespace

lexer::Trace trace_for(Handler& handler) {
  return lexer::Trace{&deliver, &handler, event_mask(handler.handler)};
}

}  // namespace zel::lexer_trace

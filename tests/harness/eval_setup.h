// Test-only harness for the evaluator (tests and benchmarks): starts a runtime that evaluates,
// builds code blocks with C++ builders, defines natives and actions under global words from
// their specs, makes function! values from a spec and a body, and offers `loop`, a loop that
// opens a loop frame around its body (the target of break and continue) for as long as the
// loop natives are not there.
#pragma once
#include <initializer_list>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/core_types.h"
#include "datatypes/error.h"
#include "datatypes/error_catalog_objects.h"
#include "datatypes/natives.h"
#include "datatypes/word.h"
#include "evaluator/interpreter.h"
#include "runtime/case_folding.h"
#include "runtime/collector.h"
#include "runtime/cycle_stack.h"
#include "runtime/externals.h"
#include "runtime/memory.h"
#include "runtime/references.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/well_known_words.h"
#include "startup/runtime_init.h"

namespace zel::eval_harness {

inline Cell integer(i32 v) { return Cell{TYPE_INTEGER, 0, static_cast<u32>(v), 0}; }
inline Cell type_value(u32 t) { return Cell{TYPE_DATATYPE, t, 0, 0}; }
inline Cell name(const char* text, u32 type = TYPE_WORD) {
  i32 length = 0;
  while (text[length]) ++length;
  return Cell{type, 0, static_cast<u32>(symbol_table::make(text, length)), 0xFFFFFFFF};
}
// A word of the type bound in the global context.
inline Cell global(const char* text, u32 type = TYPE_WORD) {
  Cell w = word::load(text);
  w.header = type;
  return w;
}
// A block (or paren, path ...) on the evaluation stack holding copies of the values.
inline Cell* block_of(std::initializer_list<Cell> values, u32 type = TYPE_BLOCK) {
  Cell* b = block::push_only_star(static_cast<i32>(values.size()));
  for (const Cell& v : values) block::append_cell(b, &v);
  cell::set_type(b, type);
  return b;
}
inline Cell* types(std::initializer_list<u32> list) {
  Cell* b = block::push_only_star(static_cast<i32>(list.size()));
  for (u32 t : list) {
    const Cell c = type_value(t);
    block::append_cell(b, &c);
  }
  return b;
}

inline void set_global(const char* text, const Cell& value) {
  Cell w = global(text);
  context::set(&w, &value);
}

// A native! or action! value (index in its table) with the spec, bound to a global word.
inline Cell define(const char* text, u32 type, i32 index, Cell* spec) {
  const addr_t context = context::make_from_spec(spec, true, false, context::FUNCTION);
  Cell context_cell = *context::cell(context);
  CellRoot keep(context_cell);
  Cell* more = block_of({context_cell, constants::none_value});
  const Cell value{type, static_cast<u32>(index), spec->data2, more->data2};
  set_global(text, value);
  return value;
}

inline void define_op(const char* text, const Cell& fn) {
  Cell op = fn;
  op.header = TYPE_OP | (type_of(&fn) << 16);
  set_global(text, op);
}

// A function! from the spec and the body (bound to the function's context in place).
inline Cell make_function(Cell* spec, Cell* body) {
  addr_t context = context::make_from_spec(spec, true, false, context::FUNCTION);
  NodeRoot keep(context);
  context::bind(body, context, false);
  const Cell unset = constants::unset_value;
  Cell* more = block_of({*body, unset, unset, unset, unset});
  const Cell fn{TYPE_FUNCTION, context, spec->data2, more->data2};
  *context::owner(context) = fn;
  return fn;
}

// The harness's loop: count body; consumes break and continue like a loop native.
inline void harness_loop(bool, const i32*) {
  Cell* args = stack::arguments();
  const i32 count = static_cast<i32>(args[0].data2);
  const Cell body = Cell{TYPE_WORD, 0, stack::record.roles.body, 0xFFFFFFFF};
  stack::mark_loop(&body);
  stack::set_last_keep(&constants::none_value);
  for (i32 i = 0; i < count; ++i) {
    stack::reset();
    interpreter::eval_block(&args[1], true);
    const u32 code = stack::pending();
    if (code == stack::kContinue) {
      stack::set_pending(0);
      continue;
    }
    if (code == stack::kBreak) {
      stack::set_pending(0);
      break;
    }
    if (code != 0) return;
  }
  stack::unwind_last();
}

inline constexpr i32 kHarnessLoop = 108;

// Every type but unset!... as a spec type block: any value at all, unset! included.
inline Cell* any_type() {
  return types({TYPE_UNSET, TYPE_NONE, TYPE_LOGIC, TYPE_BLOCK, TYPE_PAREN, TYPE_STRING,
                TYPE_CHAR, TYPE_INTEGER, TYPE_FLOAT, TYPE_WORD, TYPE_SET_WORD, TYPE_LIT_WORD,
                TYPE_GET_WORD, TYPE_REFINEMENT, TYPE_ISSUE, TYPE_NATIVE, TYPE_ACTION, TYPE_OP,
                TYPE_FUNCTION, TYPE_PATH, TYPE_LIT_PATH, TYPE_SET_PATH, TYPE_GET_PATH,
                TYPE_OBJECT, TYPE_TYPESET, TYPE_ERROR, TYPE_DATATYPE});
}

// The natives and actions the tests and benchmarks use, with the argument typesets of their
// specs, and the operators + - * .
inline void define_all() {
  const auto w = [](const char* t, u32 type = TYPE_WORD) { return name(t, type); };
  const auto r = [](const char* t) { return name(t, TYPE_REFINEMENT); };
  const Cell two[] = {w("value1"), w("value2")};
  const Cell add = define("add", TYPE_ACTION, 11, block_of({two[0], two[1]}));
  const Cell multiply = define("multiply", TYPE_ACTION, 13, block_of({two[0], two[1]}));
  const Cell subtract = define("subtract", TYPE_ACTION, 18, block_of({two[0], two[1]}));
  define_op("+", add);
  define_op("*", multiply);
  define_op("-", subtract);
  define("copy", TYPE_ACTION, 30,
         block_of({w("value"), *types({TYPE_BLOCK, TYPE_STRING}), r("part"), w("length"),
                   *types({TYPE_INTEGER}), r("deep"), r("types"), w("kind")}));
  define("pick", TYPE_ACTION, 39, block_of({w("series"), w("index")}));
  define("func", TYPE_NATIVE, 14,
         block_of({w("spec"), *types({TYPE_BLOCK}), w("body"), *types({TYPE_BLOCK})}));
  define("function", TYPE_NATIVE, 15,
         block_of({w("spec"), *types({TYPE_BLOCK}), w("body"), *types({TYPE_BLOCK}),
                   r("extern")}));
  define("does", TYPE_NATIVE, 16, block_of({w("body"), *types({TYPE_BLOCK})}));
  define("has", TYPE_NATIVE, 17,
         block_of({w("vars"), *types({TYPE_BLOCK}), w("body"), *types({TYPE_BLOCK})}));
  define("switch", TYPE_NATIVE, 18,
         block_of({w("value"), w("cases"), *types({TYPE_BLOCK}), r("default"), w("case"),
                   *types({TYPE_BLOCK})}));
  define("case", TYPE_NATIVE, 19, block_of({w("cases"), *types({TYPE_BLOCK}), r("all")}));
  define("do", TYPE_NATIVE, 20,
         block_of({w("value"), *any_type(), r("expand"), r("args"), w("arg"), r("next"),
                   w("position"), *types({TYPE_WORD}), r("trace"), w("callback"),
                   *types({TYPE_FUNCTION})}));
  define("get", TYPE_NATIVE, 21, block_of({w("word"), r("any"), r("case")}));
  define("set", TYPE_NATIVE, 22,
         block_of({w("word"), w("value"), *any_type(), r("any"), r("case"), r("only"),
                   r("some")}));
  define("value?", TYPE_NATIVE, 69, block_of({w("value"), *any_type()}));
  define("construct", TYPE_NATIVE, 68,
         block_of({w("block"), *types({TYPE_BLOCK}), r("with"), w("object"),
                   *types({TYPE_OBJECT}), r("only")}));
  define("try", TYPE_NATIVE, 70,
         block_of({w("block"), *types({TYPE_BLOCK}), r("all"), r("keep")}));
  define("break", TYPE_NATIVE, 77, block_of({r("return"), w("value"), *any_type()}));
  define("continue", TYPE_NATIVE, 78, block_of({}));
  define("exit", TYPE_NATIVE, 79, block_of({}));
  define("return", TYPE_NATIVE, 80, block_of({w("value"), *any_type()}));
  define("throw", TYPE_NATIVE, 81,
         block_of({w("value"), *any_type(), r("name"), w("word"), *types({TYPE_WORD})}));
  define("catch", TYPE_NATIVE, 82,
         block_of({w("block"), *types({TYPE_BLOCK}), r("name"), w("word"),
                   *types({TYPE_WORD, TYPE_BLOCK})}));
  define("loop", TYPE_NATIVE, kHarnessLoop,
         block_of({w("count"), *types({TYPE_INTEGER}), w("body"), *types({TYPE_BLOCK})}));
}

// The whole runtime, initialised as start-up does (the collector left off).
inline void start_runtime() { runtime::init(); }

// The natives table (with the harness loop) and the interpreter.
inline void start_evaluator() {
  natives::init();
  const natives::Entry loop = harness_loop;
  natives::register_(1, &loop);
  interpreter::init();
  define_all();
}

// Evaluates the block in a frame of its own; answers the result and leaves the stack as it was.
inline Cell eval(Cell* block) {
  const Cell w = name("eval");
  stack::mark_native(&w);
  interpreter::eval_block(block, true);
  const Cell r = *stack::arguments();
  stack::unwind();
  stack::pop(1);
  return r;
}

}  // namespace zel::eval_harness

// A runtime that evaluates: the word fixture plus the natives table and the interpreter, the
// natives and actions the tests use bound to their global words (with the argument typesets of
// their specs), the operators + - * on add, subtract and multiply, and a test-only `loop` that
// opens a loop frame around its body (the target of break and continue).
#pragma once
#include <initializer_list>

#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "evaluator/interpreter.h"
#include "evaluator/natives.h"
#include "evaluator/stack.h"
#include "runtime/throw.h"
#include "tests/unit/datatypes/word_fixture.h"

namespace zel::test {

inline Cell ts(u32 type) { return type_value(type); }
inline Cell spec_word(const char* name, u32 type = TYPE_WORD) { return word(name, type); }
inline Cell ref(const char* name) { return word(name, TYPE_REFINEMENT); }

// A block of cells that stays on the stack (its cell is the return value).
inline Cell* code(std::initializer_list<Cell> values, u32 type = TYPE_BLOCK) {
  return blk(values, type);
}
inline Cell* types(std::initializer_list<u32> list) {
  Cell* b = block::push_only_star(static_cast<i32>(list.size()));
  for (u32 t : list) {
    const Cell c = ts(t);
    block::append_cell(b, &c);
  }
  return b;
}

// A native! or action! value (index in its table) with the spec, bound to a global word.
inline Cell define(const char* name, u32 type, i32 index, Cell* spec) {
  const addr_t context = context::make_from_spec(spec, true, false, context::FUNCTION);
  const Cell context_cell = *context::cell(context);
  Cell* more = blk({context_cell, none()});
  const Cell value{type, static_cast<u32>(index), spec->data2, more->data2};
  assign(global(name), value);
  return value;
}

inline void define_op(const char* name, const Cell& fn) {
  Cell op = fn;
  op.header = TYPE_OP | (type_of(&fn) << 16);
  assign(global(name), op);
}

// The test-only loop: count body; consumes break and continue like a loop native.
inline void test_loop(bool, const i32*) {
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

inline constexpr i32 kTestLoop = 108;

class Eval : public Words {
 protected:
  void SetUp() override {
    Words::SetUp();
    natives::init();
    const natives::Entry loop = test_loop;
    natives::register_(1, &loop);
    interpreter::init();
    define_all();
  }
  void TearDown() override {
    collector::set_root(collector::Root::current_code, nullptr);
    Words::TearDown();
  }

  static Cell* any() { return types({TYPE_UNSET, TYPE_NONE, TYPE_LOGIC, TYPE_BLOCK, TYPE_PAREN,
                                     TYPE_STRING, TYPE_CHAR, TYPE_INTEGER, TYPE_FLOAT,
                                     TYPE_WORD, TYPE_SET_WORD, TYPE_LIT_WORD, TYPE_GET_WORD,
                                     TYPE_REFINEMENT, TYPE_ISSUE, TYPE_NATIVE, TYPE_ACTION,
                                     TYPE_OP, TYPE_FUNCTION, TYPE_PATH, TYPE_LIT_PATH,
                                     TYPE_SET_PATH, TYPE_GET_PATH, TYPE_OBJECT, TYPE_TYPESET,
                                     TYPE_ERROR, TYPE_DATATYPE}); }

  void define_all() {
    const Cell add = define("add", TYPE_ACTION, 11,
                            code({spec_word("value1"), spec_word("value2")}));
    const Cell multiply = define("multiply", TYPE_ACTION, 13,
                                 code({spec_word("value1"), spec_word("value2")}));
    const Cell subtract = define("subtract", TYPE_ACTION, 18,
                                 code({spec_word("value1"), spec_word("value2")}));
    define_op("+", add);
    define_op("*", multiply);
    define_op("-", subtract);
    define("copy", TYPE_ACTION, 30,
           code({spec_word("value"), *types({TYPE_BLOCK, TYPE_STRING}), ref("part"),
                 spec_word("length"), *types({TYPE_INTEGER}), ref("deep"), ref("types"),
                 spec_word("kind")}));
    define("pick", TYPE_ACTION, 39, code({spec_word("series"), spec_word("index")}));
    define("switch", TYPE_NATIVE, 18,
           code({spec_word("value"), spec_word("cases"), *types({TYPE_BLOCK}), ref("default"),
                 spec_word("case"), *types({TYPE_BLOCK})}));
    define("case", TYPE_NATIVE, 19,
           code({spec_word("cases"), *types({TYPE_BLOCK}), ref("all")}));
    define("do", TYPE_NATIVE, 20,
           code({spec_word("value"), *any(), ref("expand"), ref("args"), spec_word("arg"),
                 ref("next"), spec_word("position"), *types({TYPE_WORD}), ref("trace"),
                 spec_word("callback"), *types({TYPE_FUNCTION})}));
    define("get", TYPE_NATIVE, 21,
           code({spec_word("word"), ref("any"), ref("case")}));
    define("set", TYPE_NATIVE, 22,
           code({spec_word("word"), spec_word("value"), *any(), ref("any"), ref("case"),
                 ref("only"), ref("some")}));
    define("value?", TYPE_NATIVE, 69, code({spec_word("value"), *any()}));
    define("try", TYPE_NATIVE, 70,
           code({spec_word("block"), *types({TYPE_BLOCK}), ref("all"), ref("keep")}));
    define("break", TYPE_NATIVE, 77, code({ref("return"), spec_word("value"), *any()}));
    define("continue", TYPE_NATIVE, 78, code({}));
    define("exit", TYPE_NATIVE, 79, code({}));
    define("return", TYPE_NATIVE, 80, code({spec_word("value"), *any()}));
    define("throw", TYPE_NATIVE, 81,
           code({spec_word("value"), *any(), ref("name"), spec_word("word"),
                 *types({TYPE_WORD})}));
    define("catch", TYPE_NATIVE, 82,
           code({spec_word("block"), *types({TYPE_BLOCK}), ref("name"), spec_word("word"),
                 *types({TYPE_WORD, TYPE_BLOCK})}));
    define("loop", TYPE_NATIVE, kTestLoop,
           code({spec_word("count"), *types({TYPE_INTEGER}), spec_word("body"),
                 *types({TYPE_BLOCK})}));
  }

  // Evaluates the block in a frame of its own; answers the result.
  static Cell eval(Cell* block) {
    const Cell w = word("test");
    stack::mark_native(&w);
    interpreter::eval_block(block, true);
    const Cell r = *stack::arguments();
    stack::unwind();
    stack::pop(1);
    return r;
  }
};

// Bound words of each type, for code blocks.
inline Cell w(const char* name) { return global(name); }
inline Cell sw(const char* name) { return global(name, TYPE_SET_WORD); }
inline Cell gw(const char* name) { return global(name, TYPE_GET_WORD); }
inline Cell lw(const char* name) { return global(name, TYPE_LIT_WORD); }
inline Cell i(i32 v) { return integer(v); }

}  // namespace zel::test

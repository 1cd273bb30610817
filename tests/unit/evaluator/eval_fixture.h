// A runtime that evaluates: the word fixture plus the evaluator harness (natives table,
// interpreter, the natives and actions the tests use under their global words, a loop).
#pragma once
#include <initializer_list>

#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/natives.h"
#include "evaluator/interpreter.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "runtime/throw.h"
#include "tests/harness/eval_setup.h"
#include "tests/unit/datatypes/word_fixture.h"

namespace zel::test {

inline Cell ref(const char* name) { return word(name, TYPE_REFINEMENT); }
// Type blocks for specs, shared with the harness (the natives' fixtures use them).
using eval_harness::any_type;
using eval_harness::types;

// A block of cells that stays on the stack (its cell is the return value).
inline Cell* code(std::initializer_list<Cell> values, u32 type = TYPE_BLOCK) {
  return blk(values, type);
}
// A path of the elements (a refinement call such as copy/part).
inline Cell path(std::initializer_list<Cell> elements) { return *code(elements, TYPE_PATH); }

class Eval : public Words {
 protected:
  void SetUp() override {
    Words::SetUp();
    eval_harness::start_evaluator();
  }
  void TearDown() override {
    collector::set_root(collector::Root::current_code, nullptr);
    Words::TearDown();
  }

  // Evaluates the block in a frame of its own; answers the result.
  static Cell eval(Cell* block) { return eval_harness::eval(block); }
};

// Bound words of each type, for code blocks.
inline Cell w(const char* name) { return global(name); }
inline Cell sw(const char* name) { return global(name, TYPE_SET_WORD); }
inline Cell gw(const char* name) { return global(name, TYPE_GET_WORD); }
inline Cell lw(const char* name) { return global(name, TYPE_LIT_WORD); }
inline Cell i(i32 v) { return integer(v); }

}  // namespace zel::test

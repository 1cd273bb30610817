// Value tests that need words: the value fixture plus the well-known symbols, the global
// context and the error catalog (so errors raised are error! values), and helpers that make
// bound words and run word setters.
#pragma once
#include "datatypes/context.h"
#include "datatypes/error.h"
#include "datatypes/error_catalog_objects.h"
#include "datatypes/word.h"
#include "runtime/well_known_words.h"
#include "value_fixture.h"

namespace zel::test {

class Words : public Values {
 protected:
  void SetUp() override {
    Values::SetUp();
    error_catalog::build();
    error::init_prototype();
  }
  void TearDown() override {
    error::reset();
    error_catalog::reset();
    collector::set_root(collector::Root::global_context, nullptr);
    Values::TearDown();
  }
};

// A word of the given type bound in the global context.
inline Cell global(const char* name, u32 type = TYPE_WORD) {
  Cell w = word::load(name);
  w.header = type;
  return w;
}

// Assigns through the set-word entry of the interpreter (`word/set`): word, then value.
inline Cell assign(const Cell& w, const Cell& value) {
  return call({w, value}, [] { word::set(); });
}

// Reads through `word/get`: a copy of the value.
inline Cell read(const Cell& w) {
  Cell* slot = word::get(&w);
  const Cell value = *slot;
  stack::pop(1);
  return value;
}

}  // namespace zel::test

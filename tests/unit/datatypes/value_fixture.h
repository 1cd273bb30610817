// A fresh runtime for value tests: memory manager, evaluation stack and the core datatypes, and
// helpers that build values on the evaluation stack (so they stay reachable), run actions and
// read texts back as UTF-8.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/core_types.h"
#include "datatypes/string.h"
#include "runtime/case_folding.h"
#include "runtime/collector.h"
#include "runtime/cycle_stack.h"
#include "runtime/externals.h"
#include "runtime/fire.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"
#include "runtime/references.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "startup/runtime_init.h"

namespace zel::test {

class Values : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime::init_memory();
    runtime::init_values();
    collector::state.active = true;  // values live on the stack, so every collection is safe
  }
  void TearDown() override {
    collector::state.active = false;
    low_hashtable::set_compare(nullptr);
    collector::set_root(collector::Root::stack_buffers, nullptr);
    collector::set_root(collector::Root::stack_values, nullptr);
    collector::set_root(collector::Root::call_frames, nullptr);
  }
};

inline Cell integer(i32 v) { return Cell{TYPE_INTEGER, 0, static_cast<u32>(v), 0}; }
inline Cell character(u32 cp) { return Cell{TYPE_CHAR, 0, cp, 0}; }
inline Cell logic(bool v) { return Cell{TYPE_LOGIC, v ? 1u : 0u, 0, 0}; }
inline Cell none() { return Cell{TYPE_NONE, 0, 0, 0}; }
inline Cell type_value(u32 t) { return Cell{TYPE_DATATYPE, t, 0, 0}; }
// A word-layout cell (context 0, the symbol of `name`, unbound) of the given word type.
inline Cell word(const char* name, u32 type = TYPE_WORD) {
  i32 length = 0;
  while (name[length]) ++length;
  return Cell{type, 0, static_cast<u32>(symbol_table::make(name, length)), kNoWordIndex};
}
inline Cell new_line(Cell c) {
  c.header |= kNewLineFlag;
  return c;
}
inline Cell as_type(Cell c, u32 type) {
  c.header = (c.header & ~kTypeMask) | type;
  return c;
}

// A string! on the stack holding the UTF-8 text.
inline Cell* str(const std::string& utf8) {
  return string::load(reinterpret_cast<const u8*>(utf8.data()), static_cast<i32>(utf8.size()),
                      nullptr, 0);
}

// A block on the stack holding copies of the values.
inline Cell* blk(std::initializer_list<Cell> values, u32 type = TYPE_BLOCK) {
  Cell* b = block::push_only_star(static_cast<i32>(values.size()));
  for (const Cell& v : values) block::append_cell(b, &v);
  cell::set_type(b, type);
  return b;
}

inline void append_utf8(std::string& out, u32 cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The text of a string value from its head, as UTF-8.
inline std::string text(const Cell& s) {
  Cell v = s;
  const u32 unit = memory::unit_of(memory::series_of(v.data2));
  std::string out;
  for (addr_t p = string::head_address(&v); p < string::tail_address(&v); p += unit) {
    append_utf8(out, string::get_char(p, unit));
  }
  return out;
}

inline u32 unit_of(const Cell& s) { return memory::unit_of(memory::series_of(s.data2)); }

// Runs a stack entry inside a native frame with the given arguments; answers a copy of the
// result and closes the frame.
inline Cell call(std::initializer_list<Cell> args, const std::function<void()>& entry) {
  const Cell word{TYPE_WORD, 0, 0, 0};
  stack::mark_native(&word);
  for (const Cell& a : args) stack::push(&a);
  entry();
  const Cell result = *stack::arguments();
  stack::unwind();
  return result;
}

inline std::string mold(const Cell& value, bool only = false, bool all = false,
                        bool flat = false) {
  const Cell r = call({value}, [&] {
    actions::mold_star(only ? 1 : -1, all ? 1 : -1, flat ? 1 : -1, -1);
  });
  return text(r);
}

inline std::string form(const Cell& value) {
  return text(call({value}, [] { actions::form_star(-1); }));
}

// The category and id of the error the body raises; a body that raises nothing fails.
inline ::testing::AssertionResult raises(const std::function<void()>& body, ErrorCategory category,
                                         int id) {
  Cell* const top = stack::record.top;
  stack::Frame* const ctop = stack::record.ctop;
  Cell* const args = stack::record.arguments;
  try {
    body();
  } catch (const FiredError& e) {
    stack::record.top = top;
    stack::record.ctop = ctop;
    stack::record.arguments = args;
    cycles::reset();
    if (e.category == category && e.id == id) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "raised category " << static_cast<int>(e.category)
                                         << " id " << e.id;
  }
  return ::testing::AssertionFailure() << "nothing raised";
}

}  // namespace zel::test

// Ports whose scheme actor is a handle! naming a registered table of native actions: the table's
// functions answer the actions, an empty entry is `no-port-action`, and a handle naming no table
// is refused with `invalid-actor` when the port is made.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "datatypes/handle.h"
#include "datatypes/port_actors.h"
#include "datatypes/string_utf8.h"
#include "datatypes/word.h"
#include "datatypes/context.h"
#include "evaluator/action_entries.h"
#include "evaluator/interpreter.h"
#include "evaluator/stack.h"
#include "runtime/collector.h"
#include "runtime/process_record.h"
#include "startup/boot_load.h"
#include "startup/start.h"

namespace zel::test {
namespace {

i32 seven(Cell*) { return 7; }

Cell* tenfold(Cell*, i32 index, Cell*) {
  const Cell r{TYPE_INTEGER, 0, static_cast<u32>(index * 10), 0};
  return stack::set_last(&r);
}

class PortActors : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zel-port-actors-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    setenv("APPDATA", home_.c_str(), 1);
    static char program[] = "zel";
    static char* argv[] = {program, nullptr};
    runtime::get_cmdline_args(1, argv);
    startup::boot();
  }
  void TearDown() override {
    collector::state.active = false;
    unsetenv("APPDATA");
    rmdir((home_ + "/.zel").c_str());
    rmdir(home_.c_str());
  }

  // Sets the global word to a handle! with that value.
  static void set_handle(const char* name, i32 value) {
    eval_mold((std::string(name) + ": none").c_str());
    const Cell w = word::load(name);
    handle::make_at(context::get_address(&w), value, handle::null);
  }

  // The value of the Zel source, molded.
  static std::string eval_mold(const char* source) {
    const std::string text(source);
    Cell* block = boot_load::push_text(reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<unsigned>(text.size()));
    const Cell word{TYPE_WORD, 0, 0, 0};
    stack::mark_native(&word);
    interpreter::eval_block(block, true);
    const Cell value = *stack::arguments();
    stack::unwind();
    stack::pop(1);
    stack::mark_native(&word);
    stack::push(&value);
    actions::mold_star(-1, -1, -1, -1);
    const std::string molded = string_utf8::of(stack::arguments());
    stack::unwind();
    return molded;
  }

  std::string home_;
};

TEST_F(PortActors, NativeTableAnswersTheActions) {
  static const ActionRow table = [] {
    ActionRow row;
    row.length_q = &seven;
    row.pick = &tenfold;
    return row;
  }();
  set_handle("native-actor", port_actors::register_(&table));
  set_handle("stray-actor", 0x7FFF);
  eval_mold(
      "append system/schemes reduce ["
      "  'native make system/standard/scheme [name: 'native actor: native-actor]"
      "  'stray make system/standard/scheme [name: 'stray actor: stray-actor]]"
      "p: make port! [scheme: 'native]");
  struct Case {
    const char* source;
    const char* mold;
  };
  const Case cases[] = {
      {"type? p/actor", "handle!"},
      {"length? p", "7"},
      {"pick p 3", "30"},
      {"select try [read p] 'id", "no-port-action"},
      {"select try [append p 1] 'id", "no-port-action"},
      {"select try [make port! [scheme: 'stray]] 'id", "invalid-actor"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval_mold(c.source), c.mold) << c.source;
}

}  // namespace
}  // namespace zel::test

// Ports whose scheme actor is a handle! naming a registered table of native actions: the table's
// functions answer the actions, an empty entry is `no-port-action`, and a handle naming no table
// is refused with `invalid-actor` when the port is made.
#include <string>

#include "datatypes/context.h"
#include "datatypes/handle.h"
#include "datatypes/port_actors.h"
#include "datatypes/word.h"
#include "runtime/stack.h"
#include "tests/unit/booted_fixture.h"

namespace zel::test {
namespace {

i32 seven(Cell*) { return 7; }

Cell* tenfold(Cell*, i32 index, Cell*) {
  const Cell r{TYPE_INTEGER, 0, static_cast<u32>(index * 10), 0};
  return stack::set_last(&r);
}

class PortActors : public Booted {
 protected:
  // Sets the global word to a handle! with that value.
  static void set_handle(const char* name, i32 value) {
    eval((std::string(name) + ": none").c_str());
    const Cell w = word::load(name);
    handle::make_at(context::get_address(&w), value, handle::null);
  }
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

// Functions of the language called back from C++: sort comparators and object change handlers.
#include "evaluator/callbacks.h"
#include "datatypes/action_entries.h"
#include "eval_fixture.h"

namespace zel::test {
namespace {

using Callbacks = Eval;

// sort/compare with a function!, through the interpreter: a positive answer puts the first
// argument first, so `a - b` sorts descending and `b - a` ascending.
TEST_F(Callbacks, SortComparesThroughAFunction) {
  struct Case {
    const char* first;
    const char* second;
    const char* expected;
  } cases[] = {{"a", "b", "[9 5 3 1]"}, {"b", "a", "[1 3 5 9]"}};
  for (const Case& c : cases) {
    Cell fn = eval_harness::make_function(code({w("a"), w("b")}),
                                          code({w(c.first), w("-"), w(c.second)}));
    const CellRoot keep(fn);
    Cell* series = blk({i(3), i(9), i(1), i(5)});
    const Cell sorted = call({}, [&] {
      stack::push(series);
      stack::push(&fn);
      actions::sort_star(-1, -1, 1, -1, -1, -1, -1);
    });
    EXPECT_EQ(mold(sorted), c.expected);
  }
}

TEST_F(Callbacks, CallAnswersTheFunctionsResult) {
  Cell fn = eval_harness::make_function(code({w("x")}), code({w("x"), w("*"), i(3)}));
  const CellRoot keep(fn);
  const Cell seven = i(7);
  const Cell result = callbacks::call(&fn, "triple", {&seven}, 0);
  EXPECT_EQ(type_of(&result), static_cast<u32>(TYPE_INTEGER));
  EXPECT_EQ(static_cast<i32>(result.data2), 21);
}

}  // namespace
}  // namespace zel::test

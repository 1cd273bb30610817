// Functions of the language called back from C++ through callbacks::call. (The callers seen
// from Zel, such as sort/compare with a function, are in the script tables.)
#include "evaluator/callbacks.h"
#include "eval_fixture.h"

namespace zel::test {
namespace {

using Callbacks = Eval;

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

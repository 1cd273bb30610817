// The entry points for code that knows its words, fields, locals and paths before it runs,
// called directly on a booted runtime: checked word stores and reads, field stores by index,
// locals, refinement initialisation, paths given element by element and the try handler.
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/context_probe.h"
#include "datatypes/error.h"
#include "datatypes/object.h"
#include "datatypes/word.h"
#include "evaluator/compiled_support.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "tests/unit/booted_fixture.h"

namespace zel::test {
namespace {

Cell integer(i32 v) { return Cell{TYPE_INTEGER, 0, static_cast<u32>(v), 0}; }

// The error a call raises (category and id), or {internal, -1} when it raises none.
template <class Body>
std::pair<ErrorCategory, int> raised(Body&& body) {
  try {
    body();
  } catch (const FiredError& e) {
    return {e.category, e.id};
  }
  return {ErrorCategory::internal, -1};
}
const std::pair<ErrorCategory, int> need_value{ErrorCategory::script, script_error::need_value};
const std::pair<ErrorCategory, int> no_value{ErrorCategory::script, script_error::no_value};
const std::pair<ErrorCategory, int> not_defined{ErrorCategory::script, script_error::not_defined};

class CompiledEntries : public Booted {
 protected:
  // Each test works in a native frame of its own, as a compiled function's body would.
  void SetUp() override {
    Booted::SetUp();
    eval("heard: none"
         " o: make object! [a: 1 b: [10 20 30] on-change*: func [w old new] [heard: new]]");
    frame_name_ = word::load("compiled");
    stack::mark_native(&frame_name_);
    stack::push(&constants::none_value);  // arguments[0], the result slot
  }
  void TearDown() override {
    stack::unwind();
    Booted::TearDown();
  }
  static Cell o() { return eval("o"); }
  static i32 index_of(const char* name) {
    const Cell object = o();
    const Cell w = word::load(name);
    return object::find_field(&object, &w);
  }
  static void push(Cell v) { stack::push(&v); }
  static bool at_base() { return stack::record.top == stack::arguments(); }

  Cell frame_name_{};
};

TEST_F(CompiledEntries, CheckedWordStoresAndReads) {
  Cell global = word::load("entry-x");
  push(integer(5));
  word::set_checked(&global);
  EXPECT_EQ(word::get_checked(&global)->data2, 5u);
  EXPECT_FALSE(at_base());
  Cell field = eval("in o 'a");
  const CellRoot keep_field(field);
  push(integer(7));
  word::set_checked_reset(&field);  // through the context: on-change* hears it
  EXPECT_TRUE(at_base());
  EXPECT_EQ(eval_mold("reduce [o/a heard]"), "[7 7]");
  push(constants::unset_value);
  EXPECT_EQ(raised([&] { word::set_checked(&global); }), need_value);
  EXPECT_EQ(word::get_checked(&global)->data2, 5u);
  Cell never_set = word::load("entry-never-set");
  EXPECT_EQ(raised([&] { word::get_checked(&never_set); }), no_value);
}

TEST_F(CompiledEntries, FieldStoresByIndex) {
  const addr_t context = o().data1;
  const i32 a = index_of("a");
  const i32 b = index_of("b");
  push(integer(9));
  object::set_field_checked(context, b);
  EXPECT_FALSE(at_base());
  push(integer(11));
  object::set_field_checked_reset(context, a);
  EXPECT_TRUE(at_base());
  push(constants::unset_value);
  EXPECT_EQ(raised([&] { object::set_field_checked(context, a); }), need_value);
  EXPECT_EQ(eval_mold("reduce [o/a o/b heard]"), "[11 9 none]");  // no handler called
  object::clear_read_marks(context);
  push(constants::unset_value);
  object::set_field(context, a);  // no check, marks the field as assigned
  EXPECT_TRUE(at_base());
  EXPECT_EQ(type_of(context::get_local(context, a)), TYPE_UNSET);
  EXPECT_TRUE(context::get_word_at(context, a)->header & context::kAssigned);
  EXPECT_FALSE(context::get_word_at(context, b)->header & context::kAssigned);
}

// A function's context has values only while a call of it runs; the field stores leave its
// words' flags alone.
TEST_F(CompiledEntries, LocalsOfAFunctionContext) {
  addr_t context = eval("f: func [p /local q] [p]  :f").data1;  // words p, local, q
  const NodeRoot keep(context);  // node frames may be compacted by the pushes below
  EXPECT_EQ(raised([&] { context::get_local(context, 0); }), not_defined);
  push(integer(1));
  Cell* first = stack::get_top();
  push(constants::false_value);
  push(constants::none_value);
  context::probe::set_stack_values(context, first);
  EXPECT_EQ(context::get_local(context, 0), first);
  push(integer(4));
  object::set_field(context, 2);
  EXPECT_EQ(first[2].data2, 4u);
  EXPECT_FALSE(context::get_word_at(context, 2)->header & context::kAssigned);
  context::probe::set_stack_values(context, nullptr);
  stack::reset();
}

TEST_F(CompiledEntries, InitRefinementSetsTheFlagOrClearsItsArguments) {
  struct Case {
    Cell value;
    u32 flag;
    u32 argument_type;
  };
  const Case cases[] = {{integer(0), 1, TYPE_INTEGER},
                        {constants::true_value, 1, TYPE_INTEGER},
                        {constants::false_value, 0, TYPE_NONE},
                        {constants::none_value, 0, TYPE_NONE}};
  for (const Case& c : cases) {
    push(constants::false_value);  // the refinement's slot at index 1
    push(integer(2));
    push(integer(3));
    function::init_refinement(&c.value, 1, 2);
    EXPECT_EQ(stack::argument(1)->data1, c.flag);
    EXPECT_EQ(type_of(stack::argument(2)), c.argument_type);
    EXPECT_EQ(type_of(stack::argument(3)), c.argument_type);
    stack::record.top = stack::arguments() + 1;
  }
}

TEST_F(CompiledEntries, PathsGivenElementByElement) {
  Cell path = eval("'o/b/2");
  const CellRoot keep_path(path);
  const Cell three[] = {word::load("o"), word::load("b"), integer(2)};
  path::eval_compiled(false, &path, three, 3);
  EXPECT_EQ(stack::arguments()->data2, 20u);
  *stack::arguments() = integer(99);
  path::eval_compiled(true, &path, three, 3);
  const Cell two[] = {word::load("o"), word::load("a")};
  *stack::arguments() = integer(6);
  path::eval_compiled(true, &path, two, 2);
  EXPECT_EQ(eval_mold("reduce [o/b heard]"), "[[10 99 30] 6]");
  const Cell block_head[] = {eval("[7 8]"), integer(2)};
  path::eval_compiled(false, &path, block_head, 2);
  EXPECT_EQ(stack::arguments()->data2, 8u);
  const Cell missing[] = {word::load("o"), word::load("nothing-here")};
  EXPECT_EQ(raised([&] { path::eval_compiled(false, &path, missing, 2); }).first,
            ErrorCategory::script);
}

TEST_F(CompiledEntries, TryHandlerKeepsTheErrorOrThrowsOn) {
  push(eval("try [1 / 0]"));
  natives::try_compiled(true);
  Cell kept = *stack::arguments();
  const CellRoot keep_kept(kept);
  ASSERT_EQ(type_of(&kept), TYPE_ERROR);
  EXPECT_EQ(type_of(error::field(&kept, error::STACK)), TYPE_BLOCK);  // the call words
  EXPECT_EQ(stack::record.top, stack::arguments() + 1);
  push(eval("try [1 / 0]"));
  natives::try_compiled(false);
  EXPECT_EQ(type_of(error::field(stack::arguments(), error::STACK)), TYPE_INTEGER);
  push(eval("make error! [type: 'throw id: 'throw arg1: 1]"));
  EXPECT_EQ(raised([] { natives::try_compiled(false); }),
            std::make_pair(ErrorCategory::throw_, throw_error::throw_));
}

}  // namespace
}  // namespace zel::test

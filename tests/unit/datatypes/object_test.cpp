// Objects below the language: series ownership as the owners table records it (checks called
// directly, entries dropped by the collector, inner owners left alone) and the compiled
// assignment's notification from the stack. What a script sees of objects is in the script
// tables (objects/).
#include "datatypes/object.h"
#include "datatypes/function.h"
#include "datatypes/natives.h"
#include "datatypes/ownership.h"
#include "datatypes/symbol.h"
#include "evaluator/interpreter.h"
#include "word_fixture.h"

namespace zel::test {

namespace {
// Bound words of each type, for code blocks.
Cell w(const char* name) { return global(name); }
// Set-words bound to the global context, used to build assignments inside code blocks.
Cell sw(const char* name) { return global(name, TYPE_SET_WORD); }
// A get-word puts the function itself into a spec field instead of calling it.
Cell gw(const char* name) { return global(name, TYPE_GET_WORD); }
Cell i(i32 v) { return integer(v); }
}  // namespace

// Starts natives, the interpreter and the owners table on top of the word fixture. TearDown resets
// the owners table and clears the current_code root before Words tears down.
class ObjectTest : public Words {
 protected:
  void SetUp() override {
    Words::SetUp();
    natives::init();
    interpreter::init();
    ownership::init();
  }
  void TearDown() override {
    ownership::reset();
    // Clears the collector's current_code root so that nothing from this test stays registered
    // there.
    collector::set_root(collector::Root::current_code, nullptr);
    Words::TearDown();
  }

  static Cell* make_object(std::initializer_list<Cell> spec, const Cell* prototype = nullptr) {
    // Without a prototype the object is made from none, so only the spec gives it fields.
    Cell proto = prototype ? *prototype : none();
    return object::make(&proto, blk(spec), TYPE_OBJECT);
  }
  static Cell field(const Cell* object, const char* name) {
    const Cell w = word(name);
    return *object::get_field(object, &w);
  }
  // A function! of the spec whose body is the given code, stored in a global word.
  static void define_function(const char* name, std::initializer_list<Cell> spec,
                              std::initializer_list<Cell> body) {
    // The function's spec and body are wrapped together as one block, [spec body], which is the
    // form function::make takes here.
    Cell* fn = function::make(nullptr, blk({*blk(spec), *blk(body)}), TYPE_FUNCTION);
    assign(global(name, TYPE_SET_WORD), *fn);
  }
  static Cell value_of(const char* name) {
    const Cell w = global(name);
    return *context::get_address(&w);
  }
};

TEST_F(ObjectTest, OnDeepChangeHearsOwnedBlocksAndStrings) {
  define_function("deep", {word("owner"), word("word"), word("target"), word("action"),
                           word("new"), word("index"), word("part")},
                  {sw("before"), w("last-action"), sw("last-action"), w("action"),
                   sw("seen-field"), w("word")});
  assign(global("last-action", TYPE_SET_WORD), none());
  Cell* inner = blk({i(3)});
  Cell* o = make_object({word("items", TYPE_SET_WORD), *blk({i(1), *inner}),
                         word("text", TYPE_SET_WORD), *str("ab"),
                         word("on-deep-change*", TYPE_SET_WORD), gw("deep")});
  Cell items = field(o, "items");
  const Cell text = field(o, "text");
  // The second cell of items is the inner block [3], which is owned through the items field.
  const Cell nested = *(block::head_cell(&items) + 1);
  const struct {
    Cell target;
    const char* field;
  } cases[] = {{items, "items"}, {text, "text"}, {nested, "items"}};
  for (const auto& c : cases) {
    const Cell append = global("append");
    const Cell appended = global("appended");
    const Cell value = i(9);
    // A true result means the target had an owner whose handler ran. Each target is checked twice,
    // and the handler moves last-action into before, so afterwards before names the first action
    // and last-action the second.
    EXPECT_TRUE(ownership::check(&c.target, &append, &value, 0, 1));
    EXPECT_TRUE(ownership::check(&c.target, &appended, &value, 0, 1));
    EXPECT_EQ(mold(value_of("before")), "append");
    EXPECT_EQ(mold(value_of("last-action")), "appended");
    EXPECT_EQ(mold(value_of("seen-field")), c.field);
  }
  // After items is unbound, neither it nor the block nested inside it reports an owner.
  ownership::unbind(&items);
  const Cell append = global("append");
  EXPECT_FALSE(ownership::check(&items, &append, nullptr, 0, 0));
  EXPECT_FALSE(ownership::check(&nested, &append, nullptr, 0, 0));
}

TEST_F(ObjectTest, OwnersTableHoldsNothingAlive) {
  define_function("deep", {word("owner"), word("word"), word("target"), word("action"),
                           word("new"), word("index"), word("part")},
                  {});
  // Saved so that resetting top later drops every stack reference to the object made below.
  Cell* const top = stack::record.top;
  Cell* o = make_object({word("items", TYPE_SET_WORD), *blk({i(1)}),
                         word("on-deep-change*", TYPE_SET_WORD), gw("deep")});
  const Cell kept = *context::value_at(o->data1, 0);
  stack::record.top = top;  // every reference to the object (its spec was bound to it) goes
  // Pushing the block back keeps the series alive through the cycle, so only the object can be
  // reclaimed.
  Cell* items = stack::push(&kept);
  ASSERT_NE(ownership::owner_of(items->data2), nullptr);
  collector::do_cycle();
  // The owners entry goes away with the collected object, so the table does not keep its owners
  // alive.
  EXPECT_EQ(ownership::owner_of(items->data2), nullptr);
  const Cell append = global("append");
  EXPECT_FALSE(ownership::check(items, &append, nullptr, 0, 0));
}

TEST_F(ObjectTest, InnerObjectsOwningTheirSeriesAreLeftAlone) {
  define_function("deep", {word("owner"), word("word"), word("target"), word("action"),
                           word("new"), word("index"), word("part")},
                  {sw("seen-owner"), w("owner")});
  Cell* inner = make_object({word("list", TYPE_SET_WORD), *blk({i(1)}),
                             word("on-deep-change*", TYPE_SET_WORD), gw("deep")});
  assign(global("inner-object", TYPE_SET_WORD), *inner);
  // child: evaluates inner-object, so outer's field refers to inner and its list.
  Cell* outer = make_object({word("child", TYPE_SET_WORD), w("inner-object"),
                             word("on-deep-change*", TYPE_SET_WORD), gw("deep")});
  const Cell list = *context::value_at(inner->data1, 0);
  ASSERT_NE(ownership::owner_of(list.data2), nullptr);
  // list stays owned by inner, the object that made it, and is not taken over by outer.
  EXPECT_EQ(ownership::owner_of(list.data2)->data1, inner->data1);
  EXPECT_NE(ownership::owner_of(list.data2)->data1, outer->data1);
  Cell is_owner = *outer;
  // reflect with owner on outer gives a cell whose data1 is 1.
  object::reflect(&is_owner, symbol::make("owner"));
  EXPECT_EQ(is_owner.data1, 1u);
}

TEST_F(ObjectTest, CompiledAssignmentNotifiesFromTheStack) {
  define_function("handler", {word("word"), word("old"), word("new")},
                  {sw("seen-old"), w("old"), sw("seen-new"), w("new")});
  Cell* o = make_object({word("x", TYPE_SET_WORD), i(1), word("on-change*", TYPE_SET_WORD),
                         gw("handler")});
  assign(global("o-ref", TYPE_SET_WORD), *o);
  const Cell ref = global("o-ref");
  EXPECT_TRUE(object::word_is_class_q(&ref, o->data2));
  EXPECT_TRUE(object::slot_is_class_q(context::global(), static_cast<i32>(ref.data3), o->data2));
  EXPECT_FALSE(object::word_is_class_q(&ref, o->data2 + 1));
  const Cell nine = i(9);
  stack::push(&nine);
  // With 9 pushed, this stores it into field 0 and leaves a second cell above it. fire_on_set_top
  // reads new and old from those two cells, and pop(2) then drops them.
  word::set_in_push_old(o->data1, 0);
  const Cell x = *context::get_word_at(o->data1, 0);
  object::fire_on_set_top(o, &x);
  stack::pop(2);
  // x holds 9, and the handler saw old 1 and new 9.
  EXPECT_EQ(field(o, "x").data2, 9u);
  EXPECT_EQ(value_of("seen-old").data2, 1u);
  EXPECT_EQ(value_of("seen-new").data2, 9u);
}

}  // namespace zel::test

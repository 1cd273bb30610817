// Objects: making them by evaluating a spec, molding, copying, class ids, construct, change
// handlers called through the interpreter, and series ownership with its collector behaviour.
#include "datatypes/object.h"
#include "datatypes/error.h"
#include "datatypes/function.h"
#include "datatypes/native.h"
#include "datatypes/natives.h"
#include "datatypes/ownership.h"
#include "datatypes/symbol.h"
#include "evaluator/interpreter.h"
#include "word_fixture.h"

namespace zel::test {

namespace {
// Bound words of each type, for code blocks.
Cell w(const char* name) { return global(name); }
Cell sw(const char* name) { return global(name, TYPE_SET_WORD); }
Cell gw(const char* name) { return global(name, TYPE_GET_WORD); }
Cell lw(const char* name) { return global(name, TYPE_LIT_WORD); }
Cell i(i32 v) { return integer(v); }
}  // namespace

class ObjectTest : public Words {
 protected:
  void SetUp() override {
    Words::SetUp();
    natives::init();
    interpreter::init();
    ownership::init();
    Cell* spec = blk({word("value1"), word("value2")});
    Cell* add = native::make(nullptr, blk({*spec, integer(11)}), TYPE_ACTION);
    assign(global("+", TYPE_SET_WORD), *op::make(nullptr, add, TYPE_OP));
  }
  void TearDown() override {
    ownership::reset();
    collector::set_root(collector::Root::current_code, nullptr);
    Words::TearDown();
  }

  static Cell* make_object(std::initializer_list<Cell> spec, const Cell* prototype = nullptr) {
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
    Cell* fn = function::make(nullptr, blk({*blk(spec), *blk(body)}), TYPE_FUNCTION);
    assign(global(name, TYPE_SET_WORD), *fn);
  }
  static Cell value_of(const char* name) {
    const Cell w = global(name);
    return *context::get_address(&w);
  }
};

TEST_F(ObjectTest, FieldsComputedFromEarlierFields) {
  Cell* o = make_object({word("a", TYPE_SET_WORD), i(1), word("b", TYPE_SET_WORD), w("a"),
                         w("+"), i(1)});
  EXPECT_EQ(field(o, "b").data2, 2u);
  Cell body = *o;
  object::reflect(&body, symbol::make("body"));
  EXPECT_EQ(mold(body), "[\n    a: 1\n    b: 2\n]");
  Cell changed = *o;
  object::reflect(&changed, symbol::make("changed"));
  EXPECT_EQ(mold(changed), "[]");
}

TEST_F(ObjectTest, MoldFormAndCycles) {
  Cell* o = make_object({word("a", TYPE_SET_WORD), i(1), word("b", TYPE_SET_WORD),
                         lw("x")});
  EXPECT_EQ(mold(*o), "make object! [\n    a: 1\n    b: 'x\n]");
  EXPECT_EQ(mold(*o, false, false, true), "make object! [a: 1 b: 'x]");
  EXPECT_EQ(form(*o), "a: 1\nb: 'x");
  Cell* self_holder = make_object({word("me", TYPE_SET_WORD), w("self")});
  EXPECT_EQ(mold(*self_holder), "make object! [\n    me: make object! [...]\n]");
}

TEST_F(ObjectTest, PrototypesClassesAndCopies) {
  Cell* proto = make_object({word("items", TYPE_SET_WORD), *blk({word("self")})});
  Cell* derived = make_object({word("n", TYPE_SET_WORD), i(1)}, proto);
  Cell mine = field(derived, "items");
  const Cell theirs = field(proto, "items");
  EXPECT_NE(mine.data2, theirs.data2);
  EXPECT_EQ(block::head_cell(&mine)->data1, derived->data1);
  Cell* again = make_object({word("items", TYPE_SET_WORD), *blk({})});
  Cell* twice = make_object({word("items", TYPE_SET_WORD), *blk({})});
  EXPECT_NE(again->data2, twice->data2);
  Cell* copied = object::copy(again, stack::alloc_slot(), stack::arguments(), false, nullptr);
  EXPECT_EQ(copied->data2, again->data2);
  EXPECT_EQ(object::compare(again, copied, actions::EQUAL), 0);
  EXPECT_NE(object::compare(again, copied, actions::SAME), 0);
  EXPECT_EQ(object::compare(again, again, actions::SAME), 0);
}

TEST_F(ObjectTest, Construct) {
  Cell* spec = blk({word("a", TYPE_SET_WORD), word("b", TYPE_SET_WORD), word("yes"),
                    word("c", TYPE_SET_WORD), word("on"), word("d", TYPE_SET_WORD),
                    word("none"), word("e", TYPE_SET_WORD), word("foo")});
  Cell* o = object::make_at(spec, nullptr, false);
  EXPECT_EQ(mold(*o, false, false, true), "make object! [a: true b: true c: true d: none e: 'foo]");
}

TEST_F(ObjectTest, OnChangeSeesFieldOldAndNew) {
  define_function("handler", {word("word"), word("old"), word("new")},
                  {sw("seen-word"), w("word"), sw("seen-old"), w("old"), sw("seen-new"),
                   w("new")});
  Cell* o = make_object({word("x", TYPE_SET_WORD), i(1), word("on-change*", TYPE_SET_WORD),
                         gw("handler")});
  ASSERT_NE(o->data3, 0u);
  Cell key = word("x");
  Cell five = i(5);
  object::put(o, &key, &five, false);
  EXPECT_EQ(mold(value_of("seen-word")), "x");
  EXPECT_EQ(value_of("seen-word").data1, o->data1);
  EXPECT_EQ(value_of("seen-old").data2, 1u);
  EXPECT_EQ(value_of("seen-new").data2, 5u);
  // a word assignment (a set-word bound to the object) notifies too
  Cell x = word("x", TYPE_SET_WORD);
  context::bind_word(o->data1, &x);
  Cell seven = i(7);
  context::set(&x, &seven);
  EXPECT_EQ(value_of("seen-old").data2, 5u);
  EXPECT_EQ(value_of("seen-new").data2, 7u);
  // a non-function stored in on-change* is found at the next assignment
  Cell handler_field = word("on-change*");
  context::bind_word(o->data1, &handler_field);
  Cell none_value = none();
  low_context::set_in(&handler_field, &none_value, o->data1, false);
  EXPECT_TRUE(raises([&] { context::set(&x, &five); }, ErrorCategory::script,
                     script_error::invalid_obj_evt));
}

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
  const Cell nested = *(block::head_cell(&items) + 1);
  const struct {
    Cell target;
    const char* field;
  } cases[] = {{items, "items"}, {text, "text"}, {nested, "items"}};
  for (const auto& c : cases) {
    const Cell append = global("append");
    const Cell appended = global("appended");
    const Cell value = i(9);
    EXPECT_TRUE(ownership::check(&c.target, &append, &value, 0, 1));
    EXPECT_TRUE(ownership::check(&c.target, &appended, &value, 0, 1));
    EXPECT_EQ(mold(value_of("before")), "append");
    EXPECT_EQ(mold(value_of("last-action")), "appended");
    EXPECT_EQ(mold(value_of("seen-field")), c.field);
  }
  ownership::unbind(&items);
  const Cell append = global("append");
  EXPECT_FALSE(ownership::check(&items, &append, nullptr, 0, 0));
  EXPECT_FALSE(ownership::check(&nested, &append, nullptr, 0, 0));
}

TEST_F(ObjectTest, OwnersTableHoldsNothingAlive) {
  define_function("deep", {word("owner"), word("word"), word("target"), word("action"),
                           word("new"), word("index"), word("part")},
                  {});
  Cell* const top = stack::record.top;
  Cell* o = make_object({word("items", TYPE_SET_WORD), *blk({i(1)}),
                         word("on-deep-change*", TYPE_SET_WORD), gw("deep")});
  const Cell kept = *context::value_at(o->data1, 0);
  stack::record.top = top;  // every reference to the object (its spec was bound to it) goes
  Cell* items = stack::push(&kept);
  ASSERT_NE(ownership::owner_of(items->data2), nullptr);
  collector::do_cycle();
  EXPECT_EQ(ownership::owner_of(items->data2), nullptr);
  const Cell append = global("append");
  EXPECT_FALSE(ownership::check(items, &append, nullptr, 0, 0));
}

}  // namespace zel::test

namespace zel::test {

TEST_F(ObjectTest, ErrorsFromFieldBlocksAreEvaluated) {
  Cell* e = error::make(nullptr,
                        blk({word("type", TYPE_SET_WORD), lw("math"), word("id", TYPE_SET_WORD),
                             lw("overflow"), word("code", TYPE_SET_WORD), i(1)}),
                        TYPE_ERROR);
  EXPECT_EQ(error::field(e, error::CODE)->data2, 401u);
  EXPECT_TRUE(raises([&] {
    error::make(nullptr, blk({word("type", TYPE_SET_WORD), lw("math"),
                              word("id", TYPE_SET_WORD), lw("no-value")}), TYPE_ERROR);
  }, ErrorCategory::script, script_error::invalid_spec_field));
}

TEST_F(ObjectTest, PathsSelectAndPut) {
  Cell* o = make_object({word("a", TYPE_SET_WORD), i(1)});
  Cell missing = word("nope");
  Cell* path = blk({word("o"), missing}, TYPE_PATH);
  EXPECT_EQ(type_of(object::eval_path(o, &missing, nullptr,
                                      EvalPathArgs{.path = path, .index = 1, .get = true})),
            TYPE_UNSET);
  EXPECT_TRUE(raises(
      [&] { object::eval_path(o, &missing, nullptr, EvalPathArgs{.path = path, .index = 1}); },
      ErrorCategory::script, script_error::invalid_path));
  EXPECT_TRUE(raises(
      [&] {
        object::eval_path(o, &missing, nullptr,
                          EvalPathArgs{.path = path, .index = 1, .last = false});
      },
      ErrorCategory::script, script_error::unset_path));
  Cell a = word("a");
  EXPECT_EQ(object::eval_path(o, &a, nullptr, EvalPathArgs{.path = path, .index = 1})->data2, 1u);
  EXPECT_EQ(a.data1, o->data1);  // the element is bound to the object
  Cell n = i(3);
  EXPECT_TRUE(raises([&] { object::select(o, &n, FindArgs{}); }, ErrorCategory::script,
                     script_error::invalid_type));
  Cell lit = word("a", TYPE_LIT_WORD);
  EXPECT_TRUE(raises([&] { object::put(o, &lit, &n, false); }, ErrorCategory::script,
                     script_error::invalid_key_type));
  Cell key = word("a");
  object::put(o, &key, &n, false);
  EXPECT_EQ(field(o, "a").data2, 3u);
  Cell changed = *o;
  object::reflect(&changed, symbol::make("changed"));
  EXPECT_EQ(mold(changed), "[a]");
  Cell none_value = none();
  Cell which = word("changed");
  object::modify(o, &which, &none_value, false);
  changed = *o;
  object::reflect(&changed, symbol::make("changed"));
  EXPECT_EQ(mold(changed), "[]");
}

TEST_F(ObjectTest, SetManyFields) {
  Cell* o = make_object({word("a", TYPE_SET_WORD), i(1), word("b", TYPE_SET_WORD), i(2),
                         word("c", TYPE_SET_WORD), i(3)});
  object::set_values(o, blk({i(7), i(8)}), {});
  EXPECT_EQ(mold(*o, false, false, true), "make object! [a: 7 b: 8 c: none]");
  object::set_values(o, blk({none(), i(9)}), {.some = true});
  EXPECT_EQ(mold(*o, false, false, true), "make object! [a: 7 b: 9 c: none]");
  EXPECT_TRUE(raises(
      [&] {
        object::set_values(o, blk({i(1), Cell{TYPE_UNSET, 0, 0, 0}}), {});
      },
      ErrorCategory::script, script_error::need_value));
  EXPECT_EQ(mold(*o, false, false, true), "make object! [a: 7 b: 9 c: none]");
}

TEST_F(ObjectTest, InnerObjectsOwningTheirSeriesAreLeftAlone) {
  define_function("deep", {word("owner"), word("word"), word("target"), word("action"),
                           word("new"), word("index"), word("part")},
                  {sw("seen-owner"), w("owner")});
  Cell* inner = make_object({word("list", TYPE_SET_WORD), *blk({i(1)}),
                             word("on-deep-change*", TYPE_SET_WORD), gw("deep")});
  assign(global("inner-object", TYPE_SET_WORD), *inner);
  Cell* outer = make_object({word("child", TYPE_SET_WORD), w("inner-object"),
                             word("on-deep-change*", TYPE_SET_WORD), gw("deep")});
  const Cell list = *context::value_at(inner->data1, 0);
  ASSERT_NE(ownership::owner_of(list.data2), nullptr);
  EXPECT_EQ(ownership::owner_of(list.data2)->data1, inner->data1);
  EXPECT_NE(ownership::owner_of(list.data2)->data1, outer->data1);
  Cell is_owner = *outer;
  object::reflect(&is_owner, symbol::make("owner"));
  EXPECT_EQ(is_owner.data1, 1u);
}

}  // namespace zel::test

namespace zel::test {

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
  word::set_in_push_old(o->data1, 0);
  const Cell x = *context::get_word_at(o->data1, 0);
  object::fire_on_set_top(o, &x);
  stack::pop(2);
  EXPECT_EQ(field(o, "x").data2, 9u);
  EXPECT_EQ(value_of("seen-old").data2, 1u);
  EXPECT_EQ(value_of("seen-new").data2, 9u);
}

}  // namespace zel::test

// Words and contexts: case-insensitive names through alias symbols, binding, reading and
// writing slots with their errors, molding, comparison and conversion of the word types.
#include "datatypes/context_probe.h"
#include "datatypes/issue.h"
#include "datatypes/symbol.h"
#include "datatypes/typeset.h"
#include "runtime/roots.h"
#include "services/lexer.h"
#include "word_fixture.h"

namespace zel::test {

using WordTest = Words;

TEST_F(WordTest, CaseVariantsShareOneValue) {
  // All case variants share one slot: the value set through foo is read through FOO and changed
  // through Foo.
  assign(global("foo", TYPE_SET_WORD), integer(1));
  const Cell upper = global("FOO");
  EXPECT_EQ(read(upper).data2, 1u);
  EXPECT_EQ(upper.data3, global("foo").data3);
  assign(global("Foo", TYPE_SET_WORD), integer(7));
  EXPECT_EQ(read(global("foo")).data2, 7u);
  // Each spelling gets its own symbol id, but resolve maps FOO to the id of foo. Words holding
  // either id therefore find the same slot.
  EXPECT_NE(symbol::make("FOO"), symbol::make("foo"));
  EXPECT_EQ(symbol::resolve(symbol::make("FOO")), symbol::make("foo"));
}

TEST_F(WordTest, ReadAndWriteErrors) {
  const Cell fresh = global("never-set");
  // A word in the global context that was never set raises no_value when read.
  EXPECT_TRUE(raises([&] { word::get(&fresh); }, ErrorCategory::script, script_error::no_value));
  // A set-word refuses unset with need_value.
  EXPECT_TRUE(raises([&] { assign(global("x", TYPE_SET_WORD), Cell{TYPE_UNSET, 0, 0, 0}); },
                     ErrorCategory::script, script_error::need_value));
  // the setters of the other word types store unset
  call({global("y", TYPE_LIT_WORD), Cell{TYPE_UNSET, 0, 0, 0}}, [] { lit_word::set(); });
  // get_address answers fresh's slot without raising, and that slot holds unset.
  EXPECT_EQ(type_of(context::get_address(&fresh)), TYPE_UNSET);
  const Cell unbound = word("loose");
  // A word bound to no context also raises no_value.
  EXPECT_TRUE(raises([&] { word::get(&unbound); }, ErrorCategory::script, script_error::no_value));
}

TEST_F(WordTest, FunctionContextOutsideItsCall) {
  Cell* spec = blk({word("a"), word("b"), word("c", TYPE_REFINEMENT), word("d"),
                    word("local", TYPE_REFINEMENT), word("e"), none(),
                    word("return", TYPE_SET_WORD)});
  // Of a, b, /c, d, /local, e, none and return:, six become words of the context: the none and the
  // set-word are not among them. Slot i holds the i-th name.
  const addr_t ctx = context::make_from_spec(spec, true, false, context::FUNCTION);
  ASSERT_EQ(context::word_count(ctx), 6);
  const char* expected[] = {"a", "b", "c", "d", "local", "e"};
  for (i32 i = 0; i < 6; ++i) {
    EXPECT_EQ(static_cast<i32>(context::get_word_at(ctx, i)->data2), symbol::make(expected[i]));
  }
  Cell w = *context::get_word_at(ctx, 1);
  // Outside a call, reading the word of slot 1 (b) raises not_in_context, and setting it raises
  // not_defined.
  EXPECT_TRUE(raises([&] { context::get_address(&w); }, ErrorCategory::script,
                     script_error::not_in_context));
  const Cell one = integer(1);
  EXPECT_TRUE(raises([&] { context::set(&w, &one); }, ErrorCategory::script,
                     script_error::not_defined));
  // during a call the values are the call's cells, found by slot number
  Cell* first = stack::push(&one);
  const Cell two = integer(2);
  stack::push(&two);
  // Pointing the context at the pushed cells makes slot 1 read the second one, 2. It is cleared
  // afterwards so the context no longer reads from the stack.
  context::probe::set_stack_values(ctx, first);
  EXPECT_EQ(context::get_address(&w)->data2, 2u);
  context::probe::set_stack_values(ctx, nullptr);
}

TEST_F(WordTest, BindingIsDeepStopsOnCyclesAndLeavesOthers) {
  addr_t ctx = context::create(4, false, true, 0, context::OBJECT);
  // Keeps the new context rooted for the length of the test.
  const NodeRoot keep(ctx);
  const Cell a = word("a");
  context::add_word(ctx, &a);
  Cell* inner = blk({word("a", TYPE_SET_WORD), word("z")});
  Cell* outer = blk({word("self"), word("self", TYPE_GET_WORD), *inner, global("b")});
  // The blocks now hold each other, so a deep bind must stop on the cycle to end.
  block::append_cell(inner, outer);  // inner holds outer, outer holds inner
  context::bind(outer, ctx, true);
  const Cell* o = block::abs_cell_at(outer, 0);
  EXPECT_EQ(o[0].data1, ctx);
  // self is bound to the context with slot number -1, though it was never added as a field.
  EXPECT_EQ(static_cast<i32>(o[0].data3), -1);
  EXPECT_NE(o[1].data1, ctx);  // get-word self: not a field, binding unchanged
  // The global b is not a field of ctx, so it keeps its global binding.
  EXPECT_EQ(o[3].data1, context::global());
  const Cell* in = block::abs_cell_at(inner, 0);
  EXPECT_EQ(in[0].data1, ctx);
  EXPECT_EQ(in[0].data3, 0u);
  // z names no field and was unbound, and bind leaves it unbound.
  EXPECT_EQ(in[1].data1, 0u);
}

TEST_F(WordTest, MoldFormAndIndex) {
  const struct {
    u32 type;
    const char* mold;
  } cases[] = {{TYPE_WORD, "foo"}, {TYPE_SET_WORD, "foo:"}, {TYPE_GET_WORD, ":foo"},
               {TYPE_LIT_WORD, "'foo"}, {TYPE_REFINEMENT, "/foo"}};
  for (const auto& c : cases) {
    // mold shows each type's mark around the name, and form gives the bare name.
    EXPECT_EQ(mold(global("foo", c.type)), c.mold);
    EXPECT_EQ(form(global("foo", c.type)), "foo");
  }
  const Cell w = global("foo");
  const Cell r = call({w}, [] { word::index_q(); });
  // index? answers the word's slot number plus one, a 1-based position. An unbound word answers
  // none.
  EXPECT_EQ(static_cast<i32>(r.data2), static_cast<i32>(w.data3) + 1);
  const Cell unbound = call({word("x")}, [] { word::index_q(); });
  EXPECT_EQ(type_of(&unbound), TYPE_NONE);
}

TEST_F(WordTest, Comparison) {
  Cell lit = global("foo", TYPE_LIT_WORD);
  Cell set = global("FOO", TYPE_SET_WORD);
  // Mode 0 ignores word type, case and, below, binding. Mode 2 tells a lit-word from a set-word
  // and answers 1.
  EXPECT_EQ(word::compare(&lit, &set, 0), 0);
  EXPECT_EQ(word::compare(&lit, &set, 2), 1);
  Cell a = global("foo");
  Cell b = word("foo");
  EXPECT_EQ(word::compare(&a, &b, 0), 0);
  // The global foo and the unbound foo are equal in mode 0 but differ in mode 9.
  EXPECT_EQ(word::compare(&a, &b, 9), 1);  // bound to different contexts
  Cell issue = as_type(a, TYPE_ISSUE);
  // A word and an issue are not compared: the answer is -2.
  EXPECT_EQ(word::compare(&a, &issue, 0), -2);
  Cell apple = word("apple");
  Cell banana = word("Banana");
  // Mode 3 orders: apple comes before Banana, so the answer is -1.
  EXPECT_EQ(word::compare(&apple, &banana, 3), -1);
}

TEST_F(WordTest, Conversions) {
  Cell lit = global("foo", TYPE_LIT_WORD);
  // Converting keeps the binding (data1) and the slot (data3) and changes only the type.
  Cell* sw = word::make(nullptr, &lit, TYPE_SET_WORD);
  EXPECT_EQ(type_of(sw), TYPE_SET_WORD);
  EXPECT_EQ(sw->data1, lit.data1);
  EXPECT_EQ(sw->data3, lit.data3);
  Cell dt = type_value(TYPE_INTEGER);
  // A datatype converts to the word of its name and a logic value to true. An integer cannot be
  // converted.
  EXPECT_EQ(mold(*word::make(nullptr, &dt, TYPE_WORD)), "integer!");
  Cell t = logic(true);
  EXPECT_EQ(mold(*word::make(nullptr, &t, TYPE_WORD)), "true");
  Cell n = integer(3);
  EXPECT_TRUE(raises([&] { word::make(nullptr, &n, TYPE_WORD); }, ErrorCategory::script,
                     script_error::bad_to_arg));
}

}  // namespace zel::test

namespace zel::test {

TEST_F(WordTest, TypeBlockWordsStandForTheirValues) {
  assign(global("count-type", TYPE_SET_WORD), type_value(TYPE_INTEGER));
  Cell* holder = blk({});
  // A word in the type block stands for its value, here integer!, so the typeset gets integer and
  // not string.
  Cell* made = typeset::make_from_block(holder, blk({global("count-type")}));
  EXPECT_TRUE(typeset::has_q(made, TYPE_INTEGER));
  EXPECT_FALSE(typeset::has_q(made, TYPE_STRING));
  // An unset word raises no_value. A word holding a non-type value raises invalid_type_spec.
  EXPECT_TRUE(raises([&] { typeset::make_from_block(holder, blk({global("no-such-type")})); },
                     ErrorCategory::script, script_error::no_value));
  assign(global("not-a-type", TYPE_SET_WORD), integer(1));
  EXPECT_TRUE(raises([&] { typeset::make_from_block(holder, blk({global("not-a-type")})); },
                     ErrorCategory::script, script_error::invalid_type_spec));
}

}  // namespace zel::test

namespace zel::test {

TEST_F(WordTest, ConversionsThroughTheLexer) {
  // The lexer is set up before strings are turned into words.
  lexer::init();
  Cell* foo = word::make(nullptr, str("foo"), TYPE_WORD);
  // A word made from a string is bound in the global context, at the same slot as global("foo").
  EXPECT_EQ(foo->data1, context::global());
  EXPECT_EQ(foo->data3, global("foo").data3);
  // Only the first word of "a b" is taken.
  EXPECT_EQ(mold(*word::make(nullptr, str("a b"), TYPE_WORD)), "a");
  // The colon of bar: is dropped and the lit-word mark applies instead.
  EXPECT_EQ(mold(*word::make(nullptr, str("bar:"), TYPE_LIT_WORD)), "'bar");
  // Text that does not scan as a word, including an empty string, raises invalid_chars.
  for (const char* bad : {"1", "", "\"text\""}) {
    EXPECT_TRUE(raises([&] { word::make(nullptr, str(bad), TYPE_WORD); }, ErrorCategory::script,
                       script_error::invalid_chars))
        << bad;
  }
  Cell c = character('x');
  EXPECT_EQ(mold(*word::make(nullptr, &c, TYPE_SET_WORD)), "x:");
  // Creates abc in the global context, so the word made from the issue below finds the same slot.
  global("abc");
  Cell* issue = issue::make(nullptr, str("abc"), TYPE_ISSUE);
  Cell* from_issue = word::make(nullptr, issue, TYPE_WORD);
  EXPECT_EQ(from_issue->data3, global("abc").data3);
  Cell* number = issue::make(nullptr, str("123"), TYPE_ISSUE);
  // An issue of digits cannot become a word.
  EXPECT_TRUE(raises([&] { word::make(nullptr, number, TYPE_WORD); }, ErrorCategory::script,
                     script_error::bad_to_arg));
}

TEST_F(WordTest, NameStringIsMadeOnceOnFirstUse) {
  const char bytes[] = "lazily-named";
  // 12 is the length of "lazily-named" without its terminator.
  const i32 id = symbol::make_from_buffer(reinterpret_cast<const u8*>(bytes), 12);
  EXPECT_EQ(symbol_table::cell(id)->data2, 0u);  // no name string until someone needs it
  Cell w{};
  word::make_at(id, &w);
  // w is rooted before to_string allocates the name string.
  CellRoot keep(w);
  const u32 first = word::to_string(&w)->data2;
  EXPECT_NE(first, 0u);
  EXPECT_EQ(symbol_table::cell(id)->data2, first);
  // The string is made once and stored on the symbol cell. Later calls and cache_string answer the
  // same one.
  EXPECT_EQ(word::to_string(&w)->data2, first);
  EXPECT_EQ(symbol::cache_string(id), first);
}

}  // namespace zel::test

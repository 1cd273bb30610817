// typeset!: make, mold in type-id order, find, the bitwise actions and complement.
#include "datatypes/typeset.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using TypesetTest = Values;

// Runs make with the typeset! datatype as the prototype and a block of the given cells as the
// spec. The block is built on the evaluation stack, so it stays reachable for the whole call.
Cell make_typeset(std::initializer_list<Cell> types) {
  return call({type_value(TYPE_TYPESET), *blk(types)}, [] { actions::make_star(); });
}

// Mold orders members by type id, not by spec order. integer! comes first in the spec but after
// string! in the output. Passing true as the second argument drops the make wrapper, and an empty
// typeset still molds with its brackets.
TEST_F(TypesetTest, MoldListsTypesInIdOrder) {
  const Cell ts = make_typeset({type_value(TYPE_INTEGER), type_value(TYPE_STRING)});
  EXPECT_EQ(mold(ts), "make typeset! [string! integer!]");
  EXPECT_EQ(form(ts), "make typeset! [string! integer!]");
  EXPECT_EQ(mold(ts, true), "string! integer!");
  EXPECT_EQ(mold(make_typeset({})), "make typeset! []");
}

TEST_F(TypesetTest, Find) {
  const Cell ts = make_typeset({type_value(TYPE_INTEGER)});
  // The eleven -1 arguments turn every refinement of find off. The answer is a logic cell whose
  // data1 holds 1 or 0, matching the layout of the fixture's logic().
  const auto find = [&](Cell value) {
    return call({ts, value},
                [] { actions::find_star(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1); });
  };
  EXPECT_EQ(find(type_value(TYPE_INTEGER)).data1, 1u);
  EXPECT_EQ(find(type_value(TYPE_STRING)).data1, 0u);
  // A value that is not a datatype is rejected with invalid-arg rather than answered with false.
  EXPECT_TRUE(raises([&] { find(integer(1)); }, ErrorCategory::script, script_error::invalid_arg));
}

TEST_F(TypesetTest, BitwiseAndComplement) {
  const Cell ints = make_typeset({type_value(TYPE_INTEGER)});
  // or~ accepts a plain datatype as the second argument and adds it as a member. and~ then keeps
  // only the members common to both typesets.
  const Cell both = call({ints, type_value(TYPE_STRING)}, [] { actions::or_tilde_star(); });
  EXPECT_TRUE(typeset::has_q(&both, TYPE_INTEGER));
  EXPECT_TRUE(typeset::has_q(&both, TYPE_STRING));
  const Cell common = call({both, ints}, [] { actions::and_tilde_star(); });
  EXPECT_EQ(mold(common, true), "integer!");
  // Complementing the empty typeset yields one member for each type id counted by
  // datatype::highest().
  const Cell all = call({make_typeset({})}, [] { actions::complement_star(); });
  EXPECT_EQ(typeset::count(&all), static_cast<i32>(datatype::highest()));
  EXPECT_TRUE(raises([&] { call({ints, integer(1)}, [] { actions::xor_tilde_star(); }); },
                     ErrorCategory::script, script_error::invalid_arg));
}

// The two make failures differ: a non-datatype element inside the spec block raises invalid-arg,
// while a spec that is not a block at all raises bad-to-arg.
TEST_F(TypesetTest, MakeErrors) {
  const Cell proto = type_value(TYPE_TYPESET);
  EXPECT_TRUE(raises([&] { make_typeset({type_value(TYPE_INTEGER), integer(1)}); },
                     ErrorCategory::script, script_error::invalid_arg));
  EXPECT_TRUE(raises([&] { call({proto, integer(1)}, [] { actions::make_star(); }); },
                     ErrorCategory::script, script_error::bad_to_arg));
}

TEST_F(TypesetTest, DefaultAcceptsAllButUnset) {
  Cell* b = blk({});
  const Cell* d = typeset::make_default(b);
  // Type id 0 is skipped. Each id from 1 to TYPE_COUNT - 1 must be a member unless it is unset!,
  // and the streamed t labels a failure with its id.
  for (u32 t = 1; t < TYPE_COUNT; ++t) {
    EXPECT_EQ(typeset::has_q(d, t), t != TYPE_UNSET) << t;
  }
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

TEST_F(TypesetTest, FromFunctionSpecTypes) {
  Cell* holder = blk({});
  // The nested empty block adds nothing and is accepted, and the typeset's members are merged in.
  // The result therefore holds both types, molded in id order.
  Cell* spec = blk({type_value(TYPE_INTEGER), *blk({}), make_typeset({type_value(TYPE_CHAR)})});
  const Cell made = *typeset::make_from_block(holder, spec);
  EXPECT_EQ(mold(made, true), "char! integer!");
  // A value that is neither a datatype, a block nor a typeset raises invalid-type-spec.
  Cell* bad = blk({integer(1)});
  EXPECT_TRUE(raises([&] { typeset::make_from_block(holder, bad); }, ErrorCategory::script,
                     script_error::invalid_type_spec));
}

}  // namespace
}  // namespace zel::test

// paren! and the path types: make, to, mold and form.
#include "datatypes/paths.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using PathTest = Values;

TEST_F(PathTest, MoldAndFormOfEachType) {
  const Cell one_two = *blk({integer(1), integer(2)});
  // Only mold shows each type's marks. form drops them, and a paren forms as its bare contents.
  struct Case { u32 type; const char* molded; const char* formed; } cases[] = {
      {TYPE_PATH, "1/2", "1/2"}, {TYPE_LIT_PATH, "'1/2", "1/2"}, {TYPE_SET_PATH, "1/2:", "1/2"},
      {TYPE_GET_PATH, ":1/2", "1/2"}, {TYPE_PAREN, "(1 2)", "1 2"}};
  for (const Case& c : cases) {
    const Cell proto = type_value(c.type);
    // Converts the same block [1 2] to each type in turn.
    const Cell v = call({proto, one_two}, [] { actions::to_star(); });
    EXPECT_EQ(type_of(&v), c.type);
    EXPECT_EQ(mold(v), c.molded);
    EXPECT_EQ(form(v), c.formed);
  }
  const Cell paren = *blk({integer(1), integer(2)}, TYPE_PAREN);
  // The second argument to mold drops the outer parentheses.
  EXPECT_EQ(mold(paren, true), "1 2");
}

TEST_F(PathTest, ElementsMoldInPlace) {
  const Cell inner = *blk({integer(2)});
  const Cell paren = *blk({integer(3)}, TYPE_PAREN);
  const Cell p = *blk({integer(1), inner, paren}, TYPE_PATH);
  // Nested blocks and parens mold with their own delimiters inside the path.
  EXPECT_EQ(mold(p), "1/[2]/(3)");
  Cell* cyclic = blk({integer(1)}, TYPE_PATH);
  // Appending the path to itself makes a cycle, which molds as ... where the path recurs.
  block::append_cell(cyclic, cyclic);
  EXPECT_EQ(mold(*cyclic), "1/...");
}

TEST_F(PathTest, Make) {
  const Cell proto = type_value(TYPE_PATH);
  // An integer only sizes a new path, so 3 and 0 both give an empty one.
  for (i32 n : {3, 0}) {
    const Cell made = call({proto, integer(n)}, [] { actions::make_star(); });
    EXPECT_EQ(type_of(&made), TYPE_PATH);
    EXPECT_EQ(block::length_from_head(&made), 0);
  }
  EXPECT_TRUE(raises([&] { call({proto, *str("a")}, [] { actions::make_star(); }); },
                     ErrorCategory::script, script_error::bad_make_arg));
  // A block gives the path its elements, so its length is 3 and next skips to 8/9.
  const Cell p =
      call({proto, *blk({integer(7), integer(8), integer(9)})}, [] { actions::make_star(); });
  EXPECT_EQ(call({p}, [] { actions::length_q_star(); }).data2, 3u);
  EXPECT_EQ(mold(call({p}, [] { actions::next_star(); })), "8/9");
}

}  // namespace
}  // namespace zel::test

/*
 * Tests the cycle stack that guards molding and forming against self-reference: pushing, popping
 * and searching nodes, the depth limit that fires an internal too-deep error, and detect_q, which
 * appends a placeholder chosen by type and mode to an output string of each codepoint width and
 * charges its length to a budget.
 */
#include "runtime/cycle_stack.h"

#include <gtest/gtest.h>

#include "heap_fixture.h"
#include "runtime/fire.h"

namespace zel::test {
namespace {

using CycleStack = Heap;

// Popping an empty stack does nothing, and pop_n past the depth empties it rather than failing:
// five pushed, pop_n(3) leaves 2, then pop_n(10) leaves 0.
TEST_F(CycleStack, PushPopAndFind) {
  cycles::push(100);
  cycles::push(200);
  EXPECT_TRUE(cycles::find_q(100));
  cycles::pop();
  EXPECT_FALSE(cycles::find_q(200));
  cycles::pop();
  cycles::pop();  // empty: nothing happens
  EXPECT_EQ(cycles::depth(), 0);
  for (u32 n = 1; n <= 5; ++n) cycles::push(n);
  cycles::pop_n(3);
  EXPECT_EQ(cycles::depth(), 2);
  cycles::pop_n(10);
  EXPECT_EQ(cycles::depth(), 0);
}

TEST_F(CycleStack, NineHundredNinetyNineLevelsFitTheThousandthIsTooDeep) {
  for (u32 n = 1; n <= 999; ++n) cycles::push(n);
  EXPECT_EQ(cycles::depth(), 999);
  try {
    cycles::push(1000);
    FAIL() << "no error";
  } catch (const FiredError& e) {
    EXPECT_EQ(e.category, ErrorCategory::internal);
    EXPECT_EQ(e.id, internal_error::too_deep);
  }
  EXPECT_EQ(cycles::depth(), 0) << "emptied before raising";
}

TEST_F(CycleStack, PlaceholdersByTypeWhenMoldingAndForming) {
  struct Case { u32 type; bool mold; const char* text; } cases[] = {
      {TYPE_BLOCK, true, "[...]"},  {TYPE_HASH, true, "[...]"}, {TYPE_PAREN, true, "(...)"},
      {TYPE_MAP, true, "#[...]"},   {TYPE_OBJECT, true, "make object! [...]"},
      {TYPE_PATH, true, "..."},     {TYPE_SET_PATH, true, "..."}, {TYPE_BLOCK, false, "..."},
      {TYPE_OBJECT, false, "..."},
  };
  // Each unit width is tried, so the stored bytes are the placeholder's length times the unit:
  // "#[...]" at width 4 takes 24 bytes.
  for (const i32 unit : {1, 2, 4}) {
    for (const auto& c : cases) {
      Cell out{TYPE_STRING, 0, memory::alloc_codepoints(0, unit), 0};
      const CellRoot keep(out);
      const u32 node = memory::alloc_cells(1);
      // An object is found by its context node (payload 1), any other value by payload 2.
      const Cell value{c.type, node, c.type == TYPE_OBJECT ? 0 : node, 0};
      i32 budget = 100;
      // detect_q reports no cycle until the value's node is on the stack.
      EXPECT_FALSE(cycles::detect_q(&value, &out, &budget, c.mold));
      cycles::push(node);
      EXPECT_TRUE(cycles::detect_q(&value, &out, &budget, c.mold));
      // Clearing the stack here keeps each case independent of the one before.
      cycles::reset();
      const std::string expected = c.text;
      // The budget drops by the characters written: "[...]" leaves 95.
      EXPECT_EQ(budget, 100 - static_cast<i32>(expected.size()));
      const SeriesBuffer* s = memory::series_of(out.data2);
      ASSERT_EQ(s->tail - s->offset, expected.size() * static_cast<u32>(unit));
      for (size_t i = 0; i < expected.size(); ++i) {
        u32 ch = 0;
        // Copying unit bytes into a zeroed u32 reads one codepoint at any width.
        std::memcpy(&ch, arena::at(s->offset + static_cast<u32>(i) * static_cast<u32>(unit)), static_cast<size_t>(unit));
        EXPECT_EQ(ch, static_cast<u8>(expected[i])) << expected << " unit " << unit;
      }
    }
  }
}

}  // namespace
}  // namespace zel::test

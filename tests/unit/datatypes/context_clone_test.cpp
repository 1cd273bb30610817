// Cloning a context: the new context's word table starts as a copy of the prototype's, made
// while the collector runs at every allocation, and the two change independently afterwards.
#include <string>
#include <vector>

#include "datatypes/context.h"
#include "runtime/roots.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using ContextClone = Values;

// The prototype starts with room for 4 words and is given 300, so its word table must grow many
// times before the clone copies it. NodeRoot keeps it alive through the stressed collection.
TEST_F(ContextClone, CloneCopiesEveryWordUnderCollectionAtEveryAllocation) {
  addr_t proto = context::create(4, false, false, 0, context::PLAIN);
  const NodeRoot keep(proto);
  std::vector<i32> symbols;
  for (i32 i = 0; i < 300; ++i) {
    const std::string name = std::string("f").append(std::to_string(i));
    const Cell w = word(name.c_str());
    // The word's data2 is its symbol id, kept so that both contexts can be searched by symbol
    // later.
    symbols.push_back(static_cast<i32>(w.data2));
    const Cell v = integer(i);
    context::set_by_word(proto, &w, &v);
  }
  // The object cell is rooted because clone writes the new context's address into holder.data1,
  // which is read back afterwards.
  Cell holder{TYPE_OBJECT, proto, 0, 0};
  const CellRoot keep_holder(holder);
  collector::state.stress = true;
  context::clone(&holder, context::PLAIN);
  collector::state.stress = false;
  const addr_t copy = holder.data1;
  ASSERT_NE(copy, proto);
  ASSERT_EQ(context::word_count(copy), 300);
  ASSERT_EQ(context::word_count(proto), 300);
  // In both contexts, word i keeps index i and its symbol, and is bound through data1 to its own
  // context. The copy's values are all unset: only the word table is copied, while the prototype
  // keeps its integers.
  for (i32 i = 0; i < 300; ++i) {
    const i32 s = symbols[static_cast<size_t>(i)];
    ASSERT_EQ(context::find_word(copy, s, false), i);
    ASSERT_EQ(context::find_word(proto, s, false), i);
    EXPECT_EQ(context::get_word_at(copy, i)->data1, copy);
    EXPECT_EQ(context::get_word_at(proto, i)->data1, proto);
    EXPECT_EQ(static_cast<i32>(context::get_word_at(copy, i)->data2), s);
    EXPECT_EQ(type_of(context::value_at(copy, i)), TYPE_UNSET);
    EXPECT_EQ(context::value_at(proto, i)->data2, static_cast<u32>(i));
  }
  // A word added to the copy takes the next index, 300. The prototype cannot find it and keeps 300
  // words, so the two tables are separate.
  const Cell extra = word("extra");
  const Cell v = integer(-1);
  context::set_by_word(copy, &extra, &v);
  EXPECT_EQ(context::find_word(copy, static_cast<i32>(extra.data2), false), 300);
  EXPECT_EQ(context::find_word(proto, static_cast<i32>(extra.data2), false), -1);
  EXPECT_EQ(context::word_count(proto), 300);
}

}  // namespace
}  // namespace zel::test

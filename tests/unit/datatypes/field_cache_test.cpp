// The field index cache answers what the context's own lookup answers: for names present, absent
// or spelt in another case, for words added after a lookup, and for a context that takes the
// node of one freed by a collection after the cache had answered for the old one. Its fields
// reach their value and word cells; a stack context's are left to the lookup.
#include <vector>

#include "datatypes/context.h"
#include "datatypes/field_cache.h"
#include "runtime/roots.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using FieldCache = Values;

i32 symbol_of(const char* name) { return static_cast<i32>(word(name).data2); }

// A heap context holding the named words in order, each with its index as value.
addr_t context_of(const std::vector<const char*>& names) {
  addr_t node = context::create(4, false, false, 0, context::OBJECT);
  NodeRoot keep(node);
  for (size_t i = 0; i < names.size(); ++i) {
    const Cell w = word(names[i]);
    const Cell v = integer(static_cast<i32>(i));
    context::set_by_word(node, &w, &v);
  }
  return node;
}

TEST_F(FieldCache, AnswersTheContextsLookupBeforeAndAfterWordsAreAdded) {
  addr_t node = context_of({"fa", "fb", "fc"});
  const NodeRoot keep(node);
  struct Case {
    const char* name;
    i32 index;
  };
  const Case cases[] = {{"fa", 0}, {"fc", 2}, {"FB", 1}, {"fb", 1}, {"fz", -1}};
  for (int round = 0; round < 2; ++round) {  // a fill, then a hit
    for (const Case& c : cases)
      EXPECT_EQ(field_cache::find(node, symbol_of(c.name)), c.index) << c.name;
  }
  const Cell added = word("fz");
  const Cell v = integer(3);
  context::set_by_word(node, &added, &v);
  for (const Case& c : cases) {
    EXPECT_EQ(field_cache::find(node, symbol_of(c.name)), c.index < 0 ? 3 : c.index) << c.name;
  }
}

TEST_F(FieldCache, AFieldReachesItsValueAndWordOfAHeapContextOnly) {
  addr_t node = context_of({"fa", "fb"});
  const NodeRoot keep(node);
  for (int round = 0; round < 2; ++round) {
    const field_cache::Field f = field_cache::field(node, symbol_of("FB"));
    ASSERT_EQ(f.index, 1);
    EXPECT_EQ(f.value()->data2, 1u);
    EXPECT_EQ(static_cast<i32>(f.word()->data2), symbol_of("fb"));
  }
  EXPECT_EQ(field_cache::field(node, symbol_of("fz")).index, -1);
  addr_t frame = context::create(4, true, false, 0, context::FUNCTION);
  const NodeRoot keep_frame(frame);
  const Cell w = word("fa");
  context::add_word(frame, &w);
  EXPECT_EQ(field_cache::field(frame, symbol_of("fa")).index, -1);
  EXPECT_EQ(field_cache::find(frame, symbol_of("fa")), 0);
}

TEST_F(FieldCache, ANodeFreedByACollectionAndTakenByAnotherLayoutIsLookedUpAnew) {
  const i32 fb = symbol_of("fb");
  const addr_t old = context_of({"fa", "fb"});
  ASSERT_EQ(field_cache::find(old, fb), 1);
  collector::collect();  // nothing holds the context: its node is freed
  addr_t reused = 0;
  for (int i = 0; i < 2000 && reused == 0; ++i) {
    const addr_t node = context_of({"fb", "fc", "fd"});
    if (node == old) reused = node;
  }
  ASSERT_EQ(reused, old) << "no context took the freed node";
  EXPECT_EQ(field_cache::find(reused, fb), 0);
  EXPECT_EQ(field_cache::find(reused, symbol_of("fa")), -1);
}

}  // namespace
}  // namespace zel::test

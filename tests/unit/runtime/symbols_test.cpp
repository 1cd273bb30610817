/*
 * Tests the symbol table: ids are handed out from 1 in order of first spelling, spellings that
 * differ only in ASCII letter case become aliases of the first one, and ids and names survive
 * table growth and garbage collection. It also tests get_ctx_word, which looks a symbol up in a
 * words hashtable and can append a word cell for it. The helpers wrap the table's
 * pointer-and-length calls for std::string.
 */
#include "runtime/symbols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hashing_fixture.h"
#include "runtime/symbols_probe.h"

namespace zel {
namespace {

using testing_hash::Hashing;

i32 make(const std::string& name) { return symbol_table::make(name.data(), static_cast<i32>(name.size())); }
// Looks a name up ignoring case: any existing case variant answers the first spelling's id and
// adds nothing.
i32 make_case(const std::string& name) {
  return symbol_table::make_case(name.data(), static_cast<i32>(name.size()));
}
// A numbered name ("w7"); built by appending, which keeps g++ 12's -Wrestrict quiet.
std::string numbered(const char* prefix, int i) {
  std::string s(prefix);
  s += std::to_string(i);
  return s;
}
// name gives a pointer and writes the length, so the text is copied by length rather than read up
// to a terminator.
std::string name_of(i32 id) {
  i32 length = 0;
  const char* text = symbol_table::name(id, &length);
  return std::string(text, static_cast<size_t>(length));
}

TEST_F(Hashing, SymbolTableStartsWithRoomForFourThousandNames) {
  EXPECT_EQ(testing_hash::rec(symbol_table::probe::table())->buckets, 16384);
  // Each test starts with an empty table.
  EXPECT_EQ(symbol_table::probe::count(), 0);
}

TEST_F(Hashing, CaseVariantsBecomeAliasesOfTheFirstSpelling) {
  const i32 print = make("print");
  const i32 capital = make("Print");
  EXPECT_NE(capital, print);
  // alias_of gives the canonical id for a variant and -1 for a first spelling.
  EXPECT_EQ(symbol_table::alias_of(capital), print);
  EXPECT_EQ(symbol_table::alias_of(print), -1);
  EXPECT_EQ(make("print"), print);
  EXPECT_EQ(make("Print"), capital);
  // A third spelling aliases the canonical symbol, not the variant it met.
  const i32 upper = make("PRINT");
  // resolve follows an alias to its canonical id.
  EXPECT_EQ(symbol_table::resolve(upper), print);
  EXPECT_EQ(name_of(capital), "Print");
  const i32 before = symbol_table::probe::count();
  EXPECT_EQ(make_case("pRiNt"), print);
  EXPECT_EQ(symbol_table::probe::count(), before);
  EXPECT_EQ(make_case("fresh"), make("fresh"));
}

TEST_F(Hashing, NamesDifferingOutsideAsciiLettersAreDistinct) {
  const i32 lower = make("\xC3\xA9t\xC3\xA9");  // été
  const i32 upper = make("\xC3\x89T\xC3\x89");  // ÉTÉ
  EXPECT_EQ(symbol_table::alias_of(upper), -1);
  EXPECT_NE(lower, upper);
  // Hashing folds ASCII letters only: C3 A9 and C3 89 differ in a byte outside A-Z and so hash
  // apart, while Ab-Z9 and aB-z9 hash alike.
  EXPECT_NE(symbol_table::hash_name(reinterpret_cast<const u8*>("\xC3\xA9"), 2),
            symbol_table::hash_name(reinterpret_cast<const u8*>("\xC3\x89"), 2));
  EXPECT_EQ(symbol_table::hash_name(reinterpret_cast<const u8*>("Ab-Z9"), 5),
            symbol_table::hash_name(reinterpret_cast<const u8*>("aB-z9"), 5));
  EXPECT_EQ(make("a-b"), make("a-b"));
  EXPECT_NE(make("a-b"), make("a_b"));
}

TEST_F(Hashing, ManyNamesKeepTheirIdsAcrossGrowth) {
  std::vector<i32> ids;
  // 70000 names push the bucket count past 16384; ids stay at one plus the insertion index, and
  // every seventh name is looked up again.
  for (int i = 0; i < 70000; ++i) ids.push_back(make(numbered("name-", i)));
  EXPECT_GT(testing_hash::rec(symbol_table::probe::table())->buckets, 16384);
  for (int i = 0; i < 70000; i += 7) {
    EXPECT_EQ(make(numbered("name-", i)), ids[static_cast<size_t>(i)]);
    EXPECT_EQ(ids[static_cast<size_t>(i)], i + 1);
  }
  // An unseen case variant resolves back to the existing name's id.
  EXPECT_EQ(symbol_table::resolve(make("NAME-12345")), ids[12345]);
}

TEST_F(Hashing, ContextWordLookupAndAdd) {
  const addr_t table = low_hashtable::init(8, nullptr, hashtable_kind::words, 0);
  const addr_t context = memory::alloc_cells(2);
  const i32 foo = make("foo");
  const i32 foo_capital = make("Foo");
  const i32 bar = make("bar");
  i32 out = -5;
  // A miss answers -1 and, with a context and out pointer given, appends a word and writes its
  // index to out.
  EXPECT_EQ(low_hashtable::get_ctx_word(table, foo, false, context, &out), -1);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(low_hashtable::get_ctx_word(table, bar, false, context, &out), -1);
  EXPECT_EQ(out, 1);
  // The appended word cell records the context in data1, the symbol id in data2 and its index in
  // data3.
  const Cell* w = testing_hash::data(table) + 1;
  EXPECT_EQ(type_of(w), TYPE_WORD);
  EXPECT_EQ(w->data1, context);
  EXPECT_EQ(w->data2, static_cast<u32>(bar));
  EXPECT_EQ(w->data3, 1u);
  // Adding a word that is there answers its index and adds nothing.
  EXPECT_EQ(low_hashtable::get_ctx_word(table, foo, false, context, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(testing_hash::count(table), 2);
  // With true the lookup matches any case variant, so Foo finds foo at index 0.
  EXPECT_EQ(low_hashtable::get_ctx_word(table, foo_capital, true, 0, nullptr), 0);
  // With false only the exact symbol matches; this miss, with no out pointer, adds nothing, since
  // the loop below still starts at index 2.
  EXPECT_EQ(low_hashtable::get_ctx_word(table, foo_capital, false, 0, nullptr), -1);
  EXPECT_EQ(low_hashtable::get_ctx_word(table, make("baz"), true, 0, nullptr), -1);
  for (int i = 0; i < 500; ++i) {
    low_hashtable::get_ctx_word(table, make(numbered("w", i)), false, context, &out);
    EXPECT_EQ(out, i + 2);
  }
  for (int i = 0; i < 500; i += 50) {
    // Capital W finds each lowercase w word through the case-insensitive lookup.
    EXPECT_EQ(low_hashtable::get_ctx_word(table, make(numbered("W", i)), true, 0, nullptr), i + 2);
  }
}

TEST_F(Hashing, SymbolTableSurvivesCollections) {
  std::vector<i32> ids;
  for (int i = 0; i < 3000; ++i) ids.push_back(make(numbered("kept-", i)));
  // Dead series between the names give the collection something to reclaim.
  for (int i = 0; i < 3000; ++i) memory::alloc_bytes(200);  // garbage between the names
  collector::state.active = true;
  collector::do_cycle();
  // 200 more names are added with stress set, then stress is cleared before the next cycle.
  collector::state.stress = true;
  for (int i = 3000; i < 3200; ++i) ids.push_back(make(numbered("kept-", i)));
  collector::state.stress = false;
  collector::do_cycle();
  for (int i = 0; i < 3200; ++i) {
    // ASSERT stops at the first mismatch rather than reporting all 3200.
    ASSERT_EQ(make(numbered("kept-", i)), ids[static_cast<size_t>(i)]);
    ASSERT_EQ(name_of(ids[static_cast<size_t>(i)]), numbered("kept-", i));
  }
}

}  // namespace
}  // namespace zel

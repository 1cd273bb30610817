/*
 * Checks how hash::hash_value turns a value cell into a 32-bit hash. Unset and none get fixed
 * results, and integers and logic go through mix_int. Floats hash their two payload words with
 * murmur3, strings hash by codepoint whatever their width, words hash by canonical symbol, and
 * series hash by node and index. Tuples and money hash only some of their bytes. The Hashing
 * fixture supplies the memory the strings and blocks are built in, and the second argument of
 * hash_value decides whether letter case counts.
 */
#include "runtime/value_hash.h"

#include <gtest/gtest.h>

#include "hashing_fixture.h"
#include "runtime/murmur.h"

namespace zel {
namespace {

using namespace testing_hash;

// Builds a string cell whose series stores each codepoint in unit bytes (1, 2, or 4 for anything
// else), moving tail on by unit per codepoint; narrower units keep only the low bits, which holds
// every codepoint these tests use. head becomes the cell's index field, where hashing starts.
Cell string_of_unit(const std::u32string& text, i32 unit, i32 head = 0) {
  const addr_t node = memory::alloc_codepoints(static_cast<i32>(text.size()), unit);
  SeriesBuffer* s = memory::series_of(node);
  for (char32_t cp : text) {
    if (unit == 1) *arena::at(s->tail) = static_cast<u8>(cp);
    else if (unit == 2) *arena::as<u16>(s->tail) = static_cast<u16>(cp);
    else arena::word(s->tail) = cp;
    s->tail += static_cast<u32>(unit);
  }
  return Cell{TYPE_STRING, static_cast<u32>(head), node, 0};
}

TEST_F(Hashing, FixedHashesOfUnsetNoneAndScalars) {
  const Cell unset{TYPE_UNSET, 0, 0, 0};
  const Cell none{TYPE_NONE, 0, 0, 0};
  // Unset and none hash to fixed values, -2 and -1 taken as unsigned, not to a mix of their
  // payload.
  EXPECT_EQ(hash::hash_value(&unset, false), static_cast<u32>(-2));
  EXPECT_EQ(hash::hash_value(&none, false), static_cast<u32>(-1));
  const Cell i = integer(77);
  EXPECT_EQ(hash::hash_value(&i, false), hash::mix_int(77));
  const Cell logic{TYPE_LOGIC, 1, 0, 0};
  EXPECT_EQ(hash::hash_value(&logic, false), hash::mix_int(1));
  // Only the two payload words enter a float's hash; the 9 in the second field does not.
  const Cell f{TYPE_FLOAT, 9, 0x11111111, 0x22222222};
  const u32 payload[2] = {0x11111111, 0x22222222};
  EXPECT_EQ(hash::hash_value(&f, false), hash::murmur3(payload, 8));
  // A type with no hashing rule hashes to 0.
  const Cell unhashed{TYPE_BITSET, 1, 2, 3};
  EXPECT_EQ(hash::hash_value(&unhashed, false), 0u);
}

TEST_F(Hashing, StringsHashByCodepointWhateverTheUnit) {
  const Cell narrow = string_of_unit(U"Zebra\u00E9", 1);
  const Cell wide = string_of_unit(U"ZEBRA\u00C9", 2);
  const Cell widest = string_of_unit(U"zebra\u00E9", 4);
  // With false, different letter case and different storage widths give one hash; with true, case
  // counts.
  EXPECT_EQ(hash::hash_value(&narrow, false), hash::hash_value(&wide, false));
  EXPECT_EQ(hash::hash_value(&narrow, false), hash::hash_value(&widest, false));
  EXPECT_NE(hash::hash_value(&narrow, true), hash::hash_value(&wide, true));
  // From the head on; the length mixed in is four bytes per codepoint.
  const Cell tail_part = string_of_unit(U"xxBRA", 1, 2);
  const u32 blocks[3] = {'B', 'R', 'A'};
  EXPECT_EQ(hash::hash_value(&tail_part, true), hash::murmur3(blocks, 12));
}

TEST_F(Hashing, WordsHashByCanonicalSymbolAndSeriesByPosition) {
  const Cell lower = word("print");
  const Cell upper = word("PRINT", TYPE_SET_WORD);
  // The two words have different symbol ids, yet they hash alike, so hashing goes through the
  // canonical symbol.
  EXPECT_NE(lower.data2, upper.data2);
  EXPECT_EQ(hash::hash_value(&lower, false), hash::hash_value(&upper, false));
  const addr_t node = memory::alloc_cells(2);
  const Cell at0{TYPE_BLOCK, 0, node, 0};
  const Cell at1{TYPE_BLOCK, 1, node, 0};
  const Cell as_paren{TYPE_PAREN, 0, node, 0};
  // The index changes the hash, while block and paren at the same node and index agree, so the
  // series type is not mixed in.
  EXPECT_NE(hash::hash_value(&at0, false), hash::hash_value(&at1, false));
  EXPECT_EQ(hash::hash_value(&at0, false), hash::hash_value(&as_paren, false));
  EXPECT_TRUE(hash::hashed_by_node_q(TYPE_BLOCK));
  EXPECT_TRUE(hash::hashed_by_node_q(TYPE_GET_PATH));
  EXPECT_FALSE(hash::hashed_by_node_q(TYPE_WORD));
  EXPECT_FALSE(hash::hashed_by_node_q(TYPE_STRING));
}

TEST_F(Hashing, TuplesAndMoneyHashTheirBytes) {
  Cell a{TYPE_TUPLE | (3u << 19), 0x00030201, 0xFFFFFFFF, 0};
  Cell b{TYPE_TUPLE | (3u << 19), 0xAA030201, 0, 5};
  // a and b share only the header and the low three bytes of the second field, so only those bytes
  // are hashed.
  EXPECT_EQ(hash::hash_value(&a, false), hash::hash_value(&b, false));
  Cell money{TYPE_MONEY | 0x4000 | 0x40000000, 1, 2, 3};
  Cell same_money{TYPE_MONEY | 0x4000, 1, 2, 3};
  Cell positive{TYPE_MONEY, 1, 2, 3};
  // The 0x40000000 header bit is left out of the money hash; the 0x4000 bit is not.
  EXPECT_EQ(hash::hash_value(&money, false), hash::hash_value(&same_money, false));
  EXPECT_NE(hash::hash_value(&money, false), hash::hash_value(&positive, false));
}

}  // namespace
}  // namespace zel

// bitset!: making from specs, membership with complements, growth, set operations, comparison
// and molding.
#include "datatypes/bitset.h"

#include <vector>

#include "datatypes/action_entries.h"
#include "datatypes/binary.h"
#include "datatypes/constants.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

// Helpers that make bitsets through the make action and query them through pick and length, so
// tests go through the action entries.
class BitsetTest : public Values {
 protected:
  // The new bitset on the stack, where the collector sees it.
  static Cell* make(Cell spec) {
    Cell proto = type_value(TYPE_BITSET);
    // The spec is pushed first, and its slot is then reused for the result. This keeps the new
    // bitset in a rooted stack slot.
    Cell* s = stack::push(&spec);
    // The made value is copied out before the spec slot is overwritten.
    const Cell made = *actions::make(&proto, s);
    *s = made;
    return s;
  }
  // pick is called twice. A result counts as picked only when it is a logic! whose data1 is 1.
  static bool picks(Cell* set, Cell spec) {
    return type_of(actions::pick(set, 0, &spec)) == TYPE_LOGIC &&
           actions::pick(set, 0, &spec)->data1 == 1;
  }
  static i32 length(Cell* set) { return actions::length_q(set); }
  // A block that starts with this word makes a complemented set.
  static Cell word_not() { return word("not"); }
};

// An integer count is rounded up to whole bytes, so 10 gives 16 bits and 0 gives none. "abc" needs
// bit 99, so 13 bytes, or 104 bits, are stored. Bits 97 to 99 set the top three bits of byte 12,
// which is 0x70. The range 'a - 'c builds the same set.
TEST_F(BitsetTest, MakeFromNumbersStringsAndBlocks) {
  EXPECT_EQ(length(make(integer(10))), 16);
  EXPECT_EQ(length(make(integer(0))), 0);
  EXPECT_TRUE(raises([] { make(integer(-1)); }, ErrorCategory::script, script_error::out_of_range));
  Cell* abc = make(*str("abc"));
  EXPECT_EQ(length(abc), 104);
  EXPECT_EQ(mold(*abc), "make bitset! #{00000000000000000000000070}");
  Cell* range = make(*blk({character('a'), word("-"), character('c')}));
  EXPECT_EQ(mold(*range), mold(*abc));
  // A descending range raises past_end, and a range that mixes an integer with a char raises
  // invalid_arg.
  EXPECT_TRUE(raises(
      [] {
        make(*blk({integer(5), word("-"), integer(3)}));
      },
      ErrorCategory::script, script_error::past_end));
  EXPECT_TRUE(raises(
      [] {
        make(*blk({integer(1), word("-"), character('c')}));
      },
      ErrorCategory::script, script_error::invalid_arg));
  EXPECT_TRUE(raises([] { make(none()); }, ErrorCategory::script, script_error::bad_make_arg));
  Cell proto = type_value(TYPE_BITSET);
  Cell three = integer(3);
  EXPECT_TRUE(raises([&] { actions::to(&proto, &three); }, ErrorCategory::script,
                     script_error::bad_to_arg));
}

// After `not`, the stored byte is the inverse of the spec (F0 becomes 0F) and the complement flag
// is set. Molding inverts it back to the spec form. Values past the stored bytes count as members.
TEST_F(BitsetTest, NotBinarySpecMoldsBack) {
  const u8 f0 = 0xF0;
  Cell* b = binary::load(&f0, 1);
  Cell* set = make(*blk({word_not(), *b}));
  EXPECT_EQ(mold(*set), "make bitset! [not #{F0}]");
  EXPECT_EQ(*arena::at(bitset::get_data(set)), 0x0F);
  EXPECT_TRUE(bitset::complemented_q(set));
  EXPECT_TRUE(bitset::member_q(set, 1000));
}

TEST_F(BitsetTest, PickAndFindFollowTheComplement) {
  Cell* ab = make(*str("ab"));
  EXPECT_TRUE(picks(ab, character('a')));
  EXPECT_FALSE(picks(ab, integer(1000)));
  // A second stack cell gets the complement, so the original `ab` can be checked afterwards.
  Cell* negated = stack::push(ab);
  actions::complement(negated);
  EXPECT_FALSE(picks(negated, character('a')));
  EXPECT_TRUE(picks(negated, integer(1000)));
  EXPECT_TRUE(picks(ab, character('a')));  // complement made a copy

  Cell* a = make(*str("a"));
  Cell* both = str("ab");
  // With a string key, find succeeds only if every char is a member, so "ab" is not found in the
  // set "a".
  EXPECT_EQ(type_of(actions::find(a, both, FindArgs{})), TYPE_NONE);
  EXPECT_EQ(type_of(actions::find(ab, both, FindArgs{})), TYPE_LOGIC);
}

// Adding 200 to an 8-bit set grows it to 200 / 8 + 1 = 26 bytes. The complemented set keeps its
// single byte, because 200 is past its stored bits and already counts as a member.
TEST_F(BitsetTest, AppendGrowsUnlessComplemented) {
  Cell* plain = make(integer(8));
  Cell n200 = integer(200);
  actions::append(plain, &n200, InsertArgs{});
  EXPECT_EQ(bitset::byte_count(plain), 26);
  EXPECT_TRUE(bitset::member_q(plain, 200));

  Cell* negated = make(*blk({word_not(), integer(3)}));
  EXPECT_EQ(bitset::byte_count(negated), 1);
  actions::append(negated, &n200, InsertArgs{});
  EXPECT_EQ(bitset::byte_count(negated), 1);
  EXPECT_TRUE(bitset::member_q(negated, 200));
  Cell minus = integer(-1);
  EXPECT_TRUE(raises([&] { actions::append(plain, &minus, InsertArgs{}); }, ErrorCategory::script,
                     script_error::out_of_range));
}

// Removing members works for both kinds of set, including 300, which lies beyond the stored bits.
// A value far past the end, 5000, is a member only in the complemented set.
TEST_F(BitsetTest, RemoveAndClearTakeMembersOut) {
  for (const bool complemented : {false, true}) {
    Cell* set = complemented ? make(*blk({word_not(), *str("x")})) : make(*str("abc"));
    const Cell b = character('b');
    const Cell key = integer(300);
    actions::remove(set, nullptr, stack::push(&b));
    actions::remove(set, nullptr, stack::push(&key));
    EXPECT_FALSE(bitset::member_q(set, 'b')) << complemented;
    EXPECT_FALSE(bitset::member_q(set, 300)) << complemented;
    EXPECT_TRUE(bitset::member_q(set, 'a')) << complemented;
    EXPECT_EQ(bitset::member_q(set, 5000), complemented);
  }
  Cell* negated = make(*blk({word_not(), *str("abc")}));
  // clear keeps the complement flag, so every value still tests as a member afterwards.
  actions::clear(negated);
  EXPECT_TRUE(bitset::member_q(negated, 'a'));
  EXPECT_TRUE(bitset::member_q(negated, 10));
}

TEST_F(BitsetTest, MissingKeyIsAnError) {
  Cell* set = make(integer(8));
  EXPECT_TRUE(raises(
      [&] {
        // The key pointer is one slot below the arguments rather than a pushed key, and this is
        // reported as missing_arg.
        call({*set}, [] { actions::remove(stack::arguments(), nullptr, stack::arguments() - 1); });
      },
      ErrorCategory::script, script_error::missing_arg));
}

TEST_F(BitsetTest, SetOperationsSizeTheResult) {
  Cell* one = make(*blk({integer(1)}));
  Cell* three = make(*blk({integer(20)}));
  struct Case {
    int op;
    i32 bytes;
  };
  // [1] is stored in 1 byte and [20] in 3. Op 6 gives a 1-byte result and the other ops give
  // 3-byte results.
  for (const Case c : {Case{9, 3}, Case{6, 1}, Case{10, 3}, Case{11, 3}, Case{12, 3}}) {
    const Cell r = call({*one, *three}, [&] { bitset::do_bitwise(c.op); });
    EXPECT_EQ(bitset::byte_count(&r), c.bytes) << c.op;
  }
  Cell* u = stack::alloc_slot();
  *u = call({*one, *three}, [] { bitset::do_bitwise(9); });
  // Op 9 keeps the members of both sets.
  EXPECT_TRUE(bitset::member_q(u, 1));
  EXPECT_TRUE(bitset::member_q(u, 20));
  EXPECT_TRUE(raises(
      [&] {
        // A non-bitset operand raises invalid_type.
        call({*one, integer(1)}, [] { bitset::do_bitwise(9); });
      },
      ErrorCategory::script, script_error::invalid_type));
}

// Equality also needs equal stored length. a8 and wide have the same member, but wide is 16 bits
// wide, so they differ. SAME returns 0 only for the very same cell and 1 for an equal copy. A
// string operand returns -2.
TEST_F(BitsetTest, CompareByLengthThenBytes) {
  Cell* a8 = make(*blk({integer(1)}));
  Cell* a16 = make(*blk({integer(1), integer(15)}));
  Cell* a8b = make(*blk({integer(1)}));
  Cell* wide = make(integer(16));
  Cell one = integer(1);
  actions::append(wide, &one, InsertArgs{});
  EXPECT_NE(bitset::compare(a8, wide, actions::EQUAL), 0);  // same members, other length
  EXPECT_EQ(bitset::compare(a8, a8b, actions::EQUAL), 0);
  EXPECT_EQ(bitset::compare(a8, a16, actions::LESSER), -1);
  EXPECT_EQ(bitset::compare(a8, a8, actions::SAME), 0);
  EXPECT_EQ(bitset::compare(a8, a8b, actions::SAME), 1);
  EXPECT_EQ(bitset::compare(a8, str("a"), actions::EQUAL), -2);
}

}  // namespace
}  // namespace zel::test

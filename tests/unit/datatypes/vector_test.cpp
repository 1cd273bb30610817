// vector!: makers and spec errors, molds of every element type and width, arithmetic with
// vectors and numbers (number on either side), comparison, insertion and change.
#include "datatypes/vector.h"

#include <cstring>
#include <string>
#include <vector>

#include "datatypes/action_entries.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

// Packs the 64-bit pattern of d into the cell: the low 32 bits go in the third field and the high
// 32 bits in the fourth. For example, 1.0 has the pattern 0x3FF0000000000000, so it gives 0 and
// 0x3FF00000. The type defaults to float, and percent cells are made the same way.
Cell flt(double d, u32 type = TYPE_FLOAT) {
  u64 bits;
  std::memcpy(&bits, &d, sizeof d);
  return Cell{type, 0, static_cast<u32>(bits), static_cast<u32>(bits >> 32)};
}

class VectorTest : public Values {
 protected:
  // The new vector on the stack, where the collector sees it.
  static Cell* make(Cell spec) {
    // The spec is pushed first so it stays reachable while make allocates. The same slot then
    // takes the made vector, so one stack slot roots the spec and then the result.
    Cell* s = stack::push(&spec);
    // make dispatches on this vector! datatype value, with the pushed spec as its argument.
    Cell proto = type_value(TYPE_VECTOR);
    // The result is copied out before it is written back over the spec slot.
    const Cell made = *actions::make(&proto, s);
    *s = made;
    return s;
  }
  // Builds a block sized to the count and appends each integer in order. The vector is then made
  // from that block, so {1, 2, 3} molds as "make vector! [1 2 3]".
  static Cell* ints(std::initializer_list<i32> values) {
    Cell* b = block::push_only_star(static_cast<i32>(values.size()));
    for (const i32 v : values) {
      const Cell c = integer(v);
      block::append_cell(b, &c);
    }
    return make(*b);
  }
  // Pushes left and right as the two arguments and runs one arithmetic action. op 0 adds, 1
  // subtracts, 2 multiplies, 3 divides, and any other number takes the remainder.
  static Cell math(Cell left, Cell right, int op) {
    return call({left, right}, [op] {
      switch (op) {
        case 0:
          actions::add_star();
          break;
        case 1:
          actions::subtract_star();
          break;
        case 2:
          actions::multiply_star();
          break;
        case 3:
          actions::divide_star();
          break;
        default:
          actions::remainder_star();
          break;
      }
    });
  }
  // Gives a block that starts with the type word and is followed by rest in order. For example,
  // "integer!" with {16, [1 2]} gives [integer! 16 [1 2]].
  static Cell word_spec(const char* type_word, std::initializer_list<Cell> rest) {
    Cell* b = block::push_only_star(4);
    const Cell w = word(type_word);
    block::append_cell(b, &w);
    for (const Cell& c : rest) block::append_cell(b, &c);
    return *b;
  }
};

TEST_F(VectorTest, MakersAndMolds) {
  struct Case {
    const char* name;
    std::function<Cell()> spec;
    const char* molded;
  };
  // A count makes that many zero integers. An empty block molds with its type and width spelled
  // out. Plain integer and float blocks mold as bare lists, and widths other than the default keep
  // the header.
  const std::vector<Case> cases = {
      {"count", [] { return integer(3); }, "make vector! [0 0 0]"},
      {"empty block", [] { return *blk({}); }, "make vector! [integer! 32 []]"},
      {"integers",
       [] {
         return *blk({integer(1), integer(2), integer(3)});
       },
       "make vector! [1 2 3]"},
      {"16-bit count and values",
       [] {
         // A count of 4 with only two values pads the rest with zeros, so the result is [1 2 0 0].
         return word_spec("integer!", {integer(16), integer(4), *blk({integer(1), integer(2)})});
       },
       "make vector! [integer! 16 [1 2 0 0]]"},
      {"16-bit values",
       [] {
         return word_spec("integer!", {integer(16), *blk({integer(1), integer(2), integer(3)})});
       },
       "make vector! [integer! 16 [1 2 3]]"},
      {"float32",
       [] {
         // The type word is matched regardless of case. 32-bit floats mold with their header,
         // unlike the 64-bit floats below.
         return word_spec("FLOAT!", {integer(32), *blk({flt(1.5), flt(2.0)})});
       },
       "make vector! [float! 32 [1.5 2.0]]"},
      {"float64",
       [] {
         return *blk({flt(0.1), flt(1e20)});
       },
       "make vector! [0.1 1.0e20]"},
      {"percent",
       [] {
         // The percent cells hold 0.5 and 0.25 and mold as 50% and 25%.
         return word_spec("percent!", {*blk({flt(0.5, TYPE_PERCENT), flt(0.25, TYPE_PERCENT)})});
       },
       "make vector! [50% 25%]"},
      {"chars",
       [] {
         return *blk({character('a'), character('b')});
       },
       "make vector! [#\"a\" #\"b\"]"},
  };
  for (const Case& c : cases) EXPECT_EQ(mold(*make(c.spec())), c.molded) << c.name;
  // form writes the characters bare, separated by spaces.
  EXPECT_EQ(form(*make(*blk({character('a'), character('b')}))), "a b");
  // With the flag set, mold gives only the elements, without the maker around them.
  EXPECT_EQ(mold(*ints({1, 2}), true), "1 2");
}

TEST_F(VectorTest, SpecErrors) {
  struct Case {
    const char* name;
    std::function<Cell()> spec;
    ErrorCategory category;
    int id;
  };
  const std::vector<Case> cases = {
      {"mixed types",
       [] {
         // A float followed by an integer is rejected: every element must share one type.
         return *blk({flt(1.5), integer(2)});
       },
       ErrorCategory::script, script_error::invalid_arg},
      {"12 bits",
       [] {
         // 12 is not an accepted width, so the whole spec is rejected as a make argument.
         return word_spec("integer!", {integer(12), integer(3)});
       },
       ErrorCategory::script, script_error::bad_make_arg},
      {"string element", [] { return *blk({*str("a")}); }, ErrorCategory::script,
       script_error::invalid_type},
      {"unknown type word",
       [] {
         return word_spec("string!", {integer(8), integer(1)});
       },
       ErrorCategory::script, script_error::bad_make_arg},
      {"too short", [] { return word_spec("integer!", {}); }, ErrorCategory::script,
       script_error::bad_make_arg},
      {"bits not integer",
       [] {
         // The width must be an integer. A float here, or nothing after the width (the next case),
         // fails on the spec field.
         return word_spec("integer!", {flt(8.0), integer(1)});
       },
       ErrorCategory::script, script_error::invalid_spec_field},
      {"nothing after bits", [] { return word_spec("integer!", {integer(8)}); },
       ErrorCategory::script, script_error::invalid_spec_field},
      {"string spec", [] { return *str("x"); }, ErrorCategory::internal, internal_error::not_done},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(raises([&] { make(c.spec()); }, c.category, c.id)) << c.name;
  }
}

TEST_F(VectorTest, ArithmeticWithNumbersAndVectors) {
  Cell* v = ints({1, 2, 3});
  const Cell doubled = math(*v, integer(2), 2);
  EXPECT_EQ(doubled.data2, v->data2);  // the same vector, changed in place
  EXPECT_EQ(mold(*v), "make vector! [2 4 6]");

  // The lengths differ (3 and 2), so only the first two pairs are added: 1+10 and 2+20.
  const Cell sum = math(*ints({1, 2, 3}), *ints({10, 20}), 0);
  EXPECT_EQ(mold(sum), "make vector! [11 22]");

  Cell* bytes = make(word_spec("integer!", {integer(8), *blk({integer(100), integer(100)})}));
  // In 8-bit storage, 100*2 = 200 wraps to 200-256 = -56, and it reads back signed.
  math(*bytes, integer(2), 2);
  EXPECT_EQ(mold(*bytes), "make vector! [integer! 8 [-56 -56]]");

  Cell* floats = make(*blk({flt(1.0), flt(-1.0)}));
  // Float division by zero gives infinities. Integer division by zero raises zero_divide instead.
  math(*floats, integer(0), 3);
  EXPECT_EQ(form(*floats), "1.#INF -1.#INF");
  EXPECT_TRUE(raises(
      [] {
        math(*ints({1, 2, 3}), integer(0), 3);
      },
      ErrorCategory::math, math_error::zero_divide));
  // An integer vector and a float vector cannot be combined, even element by element.
  EXPECT_TRUE(raises([] { math(*ints({1}), *make(*blk({flt(1.0)})), 0); }, ErrorCategory::script,
                     script_error::not_same_type));
  // A string as the other operand is not handled and raises an internal error.
  EXPECT_TRUE(raises([] { math(*ints({1}), *str("a"), 0); }, ErrorCategory::internal,
                     internal_error::not_done));
}

TEST_F(VectorTest, NumberOnTheLeftGivesANewVector) {
  Cell* v = ints({1, 2, 4});
  // With the number first, subtraction gives a new vector: 10-1, 10-2, 10-4 gives [9 8 6]. v is
  // left as it was.
  const Cell difference = math(integer(10), *v, 1);
  EXPECT_EQ(type_of(&difference), TYPE_VECTOR);
  EXPECT_NE(difference.data2, v->data2);
  EXPECT_EQ(mold(difference), "make vector! [9 8 6]");
  const Cell quotient = math(integer(8), *v, 3);
  EXPECT_EQ(mold(quotient), "make vector! [8 4 2]");
  EXPECT_EQ(mold(*v), "make vector! [1 2 4]");
  // Adding with the number on the left still changes v in place, unlike the subtraction and
  // division above.
  math(integer(1), *v, 0);
  EXPECT_EQ(mold(*v), "make vector! [2 3 5]");
}

TEST_F(VectorTest, Comparison) {
  Cell* a = ints({1, 2});
  Cell* b = ints({1, 3});
  Cell* empty = make(*blk({}));
  // [1 2] against [1 3]: the first elements are equal and 2 < 3, so LESSER answers -1.
  EXPECT_EQ(vector::compare(a, b, actions::LESSER), -1);
  EXPECT_NE(vector::compare(a, b, actions::EQUAL), 0);
  // EQUAL looks at contents, so two separately made [1 2] vectors compare equal.
  EXPECT_EQ(vector::compare(a, ints({1, 2}), actions::EQUAL), 0);
  EXPECT_EQ(vector::compare(empty, a, actions::LESSER), -1);
  // SAME answers 0 only for the very same vector. Equal contents in another vector give -1.
  EXPECT_EQ(vector::compare(a, a, actions::SAME), 0);
  EXPECT_EQ(vector::compare(a, b, actions::SAME), -1);
  Cell* wide = make(word_spec("integer!", {integer(16), *blk({integer(1), integer(2)})}));
  // Width does not count: 32-bit [1 2] equals 16-bit [1 2].
  EXPECT_EQ(vector::compare(a, wide, actions::EQUAL), 0);
  Cell* floats = make(*blk({flt(1.0)}));
  EXPECT_TRUE(raises([&] { vector::compare(a, floats, actions::EQUAL); }, ErrorCategory::script,
                     script_error::not_same_type));
  // A non-vector operand is not compared and gives -2.
  EXPECT_EQ(vector::compare(a, str("x"), actions::EQUAL), -2);
}

TEST_F(VectorTest, InsertAppendAndChange) {
  Cell* v = ints({1, 2});
  Cell bad = flt(3.5);
  // A float cannot go into an integer vector.
  EXPECT_TRUE(raises([&] { actions::append(v, &bad, InsertArgs{}); }, ErrorCategory::script,
                     script_error::invalid_arg));
  Cell zero = integer(0);
  // dup = 3 appends the zero three times. append leaves the index at the head.
  actions::append(v, &zero, InsertArgs{.dup = 3});
  EXPECT_EQ(mold(*v), "make vector! [1 2 0 0 0]");
  EXPECT_EQ(v->data1, 0u);

  Cell* w = ints({5, 6});
  Cell* values = blk({integer(7), integer(8), integer(9)});
  // part = 2 inserts only 7 and 8. The index ends just past them, at 2, and is reset before
  // molding the whole vector.
  actions::insert(w, values, InsertArgs{.part = 2});
  EXPECT_EQ(w->data1, 2u);
  w->data1 = 0;
  EXPECT_EQ(mold(*w), "make vector! [7 8 5 6]");

  Cell* c = ints({1, 2, 3, 4});
  c->data1 = 1;
  Cell* one = blk({integer(9)});
  // From index 1, part = 2 replaces two elements (2 and 3) with the single 9, giving [1 9 4]. The
  // index ends at 1+1 = 2.
  actions::change(c, one, InsertArgs{.part = 2});
  EXPECT_EQ(c->data1, 2u);
  c->data1 = 0;
  EXPECT_EQ(mold(*c), "make vector! [1 9 4]");
  Cell* self = ints({1, 2, 3});
  Cell from = *self;
  from.data1 = 1;
  // The source is the same vector seen from index 1. Its values 2 and 3 are written from the head,
  // giving [2 3 3], and the index ends at 2.
  actions::change(self, &from, InsertArgs{});
  EXPECT_EQ(self->data1, 2u);
  self->data1 = 0;
  EXPECT_EQ(mold(*self), "make vector! [2 3 3]");
}

TEST_F(VectorTest, PickPokeAndToBlock) {
  Cell* v = make(word_spec("integer!", {integer(16), *blk({integer(-2), integer(300)})}));
  // pick is 1-based: position 2 gives back 300 as an integer, though it is stored in 16 bits.
  const Cell* second = actions::pick(v, 2, nullptr);
  EXPECT_EQ(type_of(second), TYPE_INTEGER);
  EXPECT_EQ(static_cast<i32>(second->data2), 300);
  Cell seven = integer(7);
  actions::poke(v, 1, &seven, nullptr);
  Cell bad = character('x');
  // A character cannot be poked into an integer vector.
  EXPECT_TRUE(raises([&] { actions::poke(v, 1, &bad, nullptr); }, ErrorCategory::script,
                     script_error::invalid_arg));
  Cell* floats = make(*blk({flt(1.5), flt(2.5)}));
  EXPECT_EQ(actions::length_q(floats), 2);
  Cell* b = stack::alloc_slot();
  // to_block writes a plain block of the elements into the given slot. This vector holds [7 300]
  // after the poke at position 1.
  vector::to_block(v, b);
  EXPECT_EQ(mold(*b), "[7 300]");
}

}  // namespace
}  // namespace zel::test

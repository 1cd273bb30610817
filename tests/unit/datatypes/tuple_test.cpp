// tuple!: clamped byte arithmetic, lengths that grow and shrink, hexadecimal issues, binary
// and block specs, comparison, path access, reverse and the texts; triple! texts.
#include "datatypes/float.h"
#include "datatypes/tuple.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "datatypes/integer.h"
#include "datatypes/registry.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using TupleTest = Values;
using Entry = Cell* (*)();

// push_bytes builds the tuple on the stack; the cell is copied out before the pop.
Cell tuple_of(std::initializer_list<i32> bytes) {
  const Cell t = *tuple::push_bytes(bytes.begin(), static_cast<int>(bytes.size()));
  stack::pop(1);
  return t;
}

// make_at fills the local cell, and the result is copied out by value.
Cell float_of(double x) {
  Cell c{};
  return *float_::make_at(&c, x);
}

// Pushes both operands, runs the action entry and answers its result.
Cell binary(Entry entry, Cell left, Cell right) {
  return call({left, right}, [entry] { entry(); });
}

TEST_F(TupleTest, ArithmeticClampsEachByte) {
  struct Case { Entry entry; Cell left, right; const char* expected; } cases[] = {
      {actions::add_star, tuple_of({200, 100, 50}), integer(100), "255.200.150"},
      {actions::subtract_star, tuple_of({10, 20, 30}), integer(15), "0.5.15"},
      {actions::multiply_star, tuple_of({10, 20, 30}), float_of(1.5), "15.30.45"},
      {actions::divide_star, tuple_of({255, 255, 255}), integer(2), "127.127.127"},
      {actions::add_star, tuple_of({1, 2, 3}), tuple_of({1, 1, 1, 1}), "2.3.4.1"},
      {actions::add_star, tuple_of({1, 2, 3, 4}), tuple_of({1, 1, 1}), "2.3.4.4"},
      {actions::divide_star, tuple_of({1, 2, 3}), float_of(0.0), "255.255.255"},
      {actions::divide_star, tuple_of({1, 0, 3}), float_of(-0.0), "0.0.0"},
      {actions::multiply_star, tuple_of({1, 2, 3}), integer(INT32_MAX), "255.255.255"},
      {actions::subtract_star, tuple_of({1, 2, 3}), integer(INT32_MAX), "0.0.0"},
      {actions::multiply_star, tuple_of({1, 2, 3}), integer(INT32_MIN), "0.0.0"},
      {actions::remainder_star, tuple_of({7, 8, 9}), integer(4), "3.0.1"},
      {actions::remainder_star, tuple_of({7, 8, 9}), float_of(2.5), "2.0.1"},
      {actions::and_tilde_star, tuple_of({255, 15, 3}), integer(6), "6.6.2"},
      {actions::or_tilde_star, tuple_of({1, 2, 3}), tuple_of({16, 16, 16, 16}), "17.18.19.16"},
      {actions::xor_tilde_star, tuple_of({255, 0, 1}), integer(-1), "0.0.0"},
      {actions::add_star, integer(2), tuple_of({1, 2, 3}), "3.4.5"},
      {actions::multiply_star, integer(2), tuple_of({100, 200, 3}), "200.255.6"},
      {actions::remainder_star, integer(7), tuple_of({2, 4, 5}), "1.3.2"},
      {actions::remainder_star, integer(-7), tuple_of({2, 4, 5}), "0.0.0"}};
  // Bit operations work on whole integers before clamping: 255, 0 and 1 xor -1 give -256, -1 and
  // -2, which all clamp to 0. With an integer! on the left each byte becomes the right operand, so
  // 7 mod 2, 4 and 5 gives 1.3.2, while -7 leaves negative remainders that clamp to 0. Division by
  // 0.0 saturates every byte at 255, and division by -0.0 at 0.
  for (const Case& c : cases) EXPECT_EQ(mold(binary(c.entry, c.left, c.right)), c.expected);
  // Adding a five-byte tuple grows the result to five bytes, and the new-line flag of the left
  // operand is not carried over.
  const Cell grown =
      binary(actions::add_star, new_line(tuple_of({1, 2, 3})), tuple_of({0, 0, 0, 0, 9}));
  EXPECT_EQ(tuple::length_of(&grown), 5);
  EXPECT_EQ(grown.header & kNewLineFlag, 0u);
}

// An integer zero divisor raises zero_divide, unlike float 0.0 above, and so does a zero byte on
// the right of remainder. An integer! on the left may add, multiply or take remainders, but
// subtracting or dividing raises not_related.
TEST_F(TupleTest, ArithmeticErrors) {
  struct Case { Entry entry; Cell left, right; ErrorCategory category; int id; } cases[] = {
      {actions::divide_star, tuple_of({1, 2, 3}), integer(0), ErrorCategory::math,
       math_error::zero_divide},
      {actions::remainder_star, tuple_of({1, 2, 3}), tuple_of({1, 0, 1}), ErrorCategory::math,
       math_error::zero_divide},
      {actions::remainder_star, integer(1), tuple_of({1, 0, 1}), ErrorCategory::math,
       math_error::zero_divide},
      {actions::subtract_star, integer(2), tuple_of({1, 2, 3}), ErrorCategory::script,
       script_error::not_related},
      {actions::divide_star, integer(2), tuple_of({1, 2, 3}), ErrorCategory::script,
       script_error::not_related},
      {actions::add_star, tuple_of({1, 2, 3}), none(), ErrorCategory::script,
       script_error::invalid_type},
      {actions::and_tilde_star, tuple_of({1, 2, 3}), float_of(1), ErrorCategory::script,
       script_error::cannot_use}};
  for (const Case& c : cases) {
    EXPECT_TRUE(raises([&] { binary(c.entry, c.left, c.right); }, c.category, c.id));
  }
  // A float! on the left: the tuple computes with the operands swapped.
  const Cell scaled = call({float_of(1.5), tuple_of({10, 20, 30})},
                           [] { tuple::do_math(integer::MULTIPLY); });
  EXPECT_EQ(mold(scaled), "15.30.45");
  EXPECT_TRUE(raises([] { call({float_of(2.0), tuple_of({1, 2, 3})},
                               [] { tuple::do_math(integer::DIVIDE); }); },
                     ErrorCategory::script, script_error::not_related));
}

Cell to_tuple(Cell spec) {
  return call({type_value(TYPE_TUPLE), spec}, [] { actions::to_star(); });
}

// A string of the right length gives a buffer with room; the bytes are copied over its text, the
// tail is set past them and the header is retagged as binary!.
Cell binary_value(std::initializer_list<u8> bytes) {
  Cell b = *str(std::string(bytes.size(), 'x'));
  SeriesBuffer* s = memory::series_of(b.data2);
  std::memcpy(arena::at(s->offset), bytes.begin(), bytes.size());
  s->tail = s->offset + static_cast<u32>(bytes.size());
  b.header = TYPE_BINARY;
  return b;
}

// Builds an issue! word cell with the given name.
Cell issue(const char* name) { return word(name, TYPE_ISSUE); }

TEST_F(TupleTest, MakeAndTo) {
  // A short block is padded with zeros to three bytes.
  EXPECT_EQ(mold(to_tuple(*blk({integer(1), integer(2)}))), "1.2.0");
  EXPECT_EQ(mold(to_tuple(*blk({}))), "0.0.0");
  // A char! gives its code, 65 for 'A', and floats truncate, 255.9 to 255 and -0.5 to 0.
  EXPECT_EQ(mold(to_tuple(*blk({character('A'), float_of(255.9), float_of(-0.5)}))), "65.255.0");
  EXPECT_EQ(mold(to_tuple(binary_value({1}))), "1.0.0");
  // Binary bytes beyond the twelfth are dropped.
  EXPECT_EQ(mold(to_tuple(binary_value({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}))),
            "1.2.3.4.5.6.7.8.9.10.11.12");
  // Three hex digits stand for three bytes with each digit doubled: F80 becomes FF, 88 and 00,
  // which is 255.136.0. Eight digits pair up, and case does not matter.
  EXPECT_EQ(mold(to_tuple(issue("F80"))), "255.136.0");
  EXPECT_EQ(mold(to_tuple(issue("ff000080"))), "255.0.0.128");
  EXPECT_EQ(mold(to_tuple(issue("0A0b0C"))), "10.11.12");
  EXPECT_EQ(mold(call({type_value(TYPE_TUPLE), tuple_of({9, 9, 9})}, [] { actions::make_star(); })),
            "9.9.9");
  // Refused specs: bytes outside 0..255, a NaN float, a none! value inside the block or as the
  // spec, and a block of thirteen values.
  const Cell bad[] = {*blk({integer(256)}), *blk({integer(-1)}), *blk({float_of(NAN)}),
                      *blk({none()}), none(),
                      *blk({integer(1), integer(2), integer(3), integer(4), integer(5),
                            integer(6), integer(7), integer(8), integer(9), integer(10),
                            integer(11), integer(12), integer(13)})};
  for (const Cell& spec : bad) {
    // The index of a failing spec is printed with the failure.
    EXPECT_TRUE(raises([&] { to_tuple(spec); }, ErrorCategory::script, script_error::bad_to_arg))
        << &spec - bad;
  }
  // Hex issues of four, one or nine digits, or with a non-hex letter, raise invalid_data.
  for (const char* name : {"FF00", "F", "12345678A", "GG0"}) {
    EXPECT_TRUE(raises([&] { to_tuple(issue(name)); }, ErrorCategory::script,
                       script_error::invalid_data))
        << name;
  }
}

TEST_F(TupleTest, ComparisonPadsWithZeros) {
  Cell a = tuple_of({1, 2, 3});
  Cell b = tuple_of({1, 2, 3, 0});
  EXPECT_TRUE(actions::compare(&a, &b, actions::EQUAL));
  EXPECT_TRUE(actions::compare(&a, &b, actions::STRICT_EQUAL));
  Cell c = tuple_of({1, 2, 4});
  EXPECT_TRUE(actions::compare(&a, &c, actions::LESSER));
  Cell d = tuple_of({1, 2, 3, 1});
  EXPECT_TRUE(actions::compare(&d, &a, actions::GREATER));
  Cell s = *str("1.2.3");
  // A string! with the same text is not equal to the tuple!.
  EXPECT_FALSE(actions::compare(&a, &s, actions::EQUAL));
}

TEST_F(TupleTest, PathAccessClampsAndCuts) {
  // The tuple lives on the stack so eval_path can change it in place.
  Cell* t = stack::push(&static_cast<const Cell&>(tuple_of({1, 2, 3, 4, 5})));
  const auto set = [&](i32 index, Cell value) {
    Cell e = integer(index);
    actions::eval_path(t, &e, &value, EvalPathArgs{});
  };
  set(2, integer(300));
  set(3, integer(-4));
  // Set values clamp: 300 becomes 255 and -4 becomes 0.
  EXPECT_EQ(mold(*t), "1.255.0.4.5");
  set(4, none());
  // Setting none at index 4 cuts the tuple before that byte, leaving 1.255.0; cutting at index 2
  // then molds as 1.0.0.
  EXPECT_EQ(mold(*t), "1.255.0");
  set(2, none());
  EXPECT_EQ(mold(*t), "1.0.0");
  // After the cuts, index 4 is past the end and raises out_of_range.
  EXPECT_TRUE(raises([&] { set(4, integer(1)); }, ErrorCategory::script,
                     script_error::out_of_range));
  // A float! value, or a word as the selector, raises invalid_type.
  EXPECT_TRUE(raises([&] { set(1, float_of(1)); }, ErrorCategory::script,
                     script_error::invalid_type));
  Cell name = word("x");
  EXPECT_TRUE(raises([&] { actions::eval_path(t, &name, nullptr, EvalPathArgs{}); },
                     ErrorCategory::script, script_error::invalid_type));
  // eval_path_star with argument 0 reads index 1 from the pushed arguments, which is the first
  // byte.
  EXPECT_EQ(integer::get(&static_cast<const Cell&>(
                call({*t, integer(1)}, [] { actions::eval_path_star(0); }))),
            1);
  // pick of index 4 is refused the same way.
  EXPECT_TRUE(raises([&] { call({*t, integer(4)}, [] { actions::pick_star(); }); },
                     ErrorCategory::script, script_error::out_of_range));
}

// part and skip go in the slots after the tuple in that order; -1 marks a refinement as absent.
Cell reverse(Cell t, const Cell* part, const Cell* skip) {
  if (part && skip) return call({t, *part, *skip}, [] { actions::reverse_star(1, 2); });
  if (part) return call({t, *part}, [] { actions::reverse_star(1, -1); });
  if (skip) return call({t, *skip}, [] { actions::reverse_star(-1, 1); });
  return call({t}, [] { actions::reverse_star(-1, -1); });
}

TEST_F(TupleTest, ReverseWithPartAndSkip) {
  const Cell six = tuple_of({1, 2, 3, 4, 5, 6});
  const Cell two = integer(2);
  const Cell three = integer(3);
  const Cell four = integer(4);
  const Cell zero = integer(0);
  const Cell hundred = integer(100);
  EXPECT_EQ(mold(reverse(six, nullptr, nullptr)), "6.5.4.3.2.1");
  // part 3 reverses only the first three bytes, and part 100 is clamped to the whole tuple.
  EXPECT_EQ(mold(reverse(six, &three, nullptr)), "3.2.1.4.5.6");
  EXPECT_EQ(mold(reverse(six, &hundred, nullptr)), "6.5.4.3.2.1");
  // With skip 2 the pairs reverse their order but each pair keeps its own: 1.2 3.4 5.6 becomes 5.6
  // 3.4 1.2.
  EXPECT_EQ(mold(reverse(six, nullptr, &two)), "5.6.3.4.1.2");
  // part 4 with skip 2 reverses only the first two pairs, and part 3 with skip 3 holds a single
  // record, so nothing moves.
  EXPECT_EQ(mold(reverse(six, &four, &two)), "3.4.1.2.5.6");
  EXPECT_EQ(mold(reverse(six, &three, &three)), "1.2.3.4.5.6");
  const Cell minus = integer(-1);
  // A negative part or a zero skip raises out_of_range; a skip of 4, which does not divide 6, and
  // a string! part raise invalid_refine_arg.
  EXPECT_TRUE(raises([&] { reverse(six, &minus, nullptr); }, ErrorCategory::script,
                     script_error::out_of_range));
  EXPECT_TRUE(raises([&] { reverse(six, nullptr, &zero); }, ErrorCategory::script,
                     script_error::out_of_range));
  EXPECT_TRUE(raises([&] { reverse(six, nullptr, &four); }, ErrorCategory::script,
                     script_error::invalid_refine_arg));
  const Cell text = *str("2");
  EXPECT_TRUE(raises([&] { reverse(six, &text, nullptr); }, ErrorCategory::script,
                     script_error::invalid_refine_arg));
}

TEST_F(TupleTest, OtherActions) {
  EXPECT_EQ(form(tuple_of({0, 0, 0})), "0.0.0");
  // complement gives 255 minus each byte, so 255, 0 and 16 become 0, 255 and 239.
  EXPECT_EQ(mold(call({tuple_of({255, 0, 16})}, [] { actions::complement_star(); })),
            "0.255.239");
  EXPECT_EQ(integer::get(&static_cast<const Cell&>(
                call({tuple_of({1, 2, 3, 4})}, [] { actions::length_q_star(); }))),
            4);
  // all_zero_q is true when every byte is zero, whatever the length.
  EXPECT_TRUE(tuple::all_zero_q(&static_cast<const Cell&>(tuple_of({0, 0, 0, 0}))));
  EXPECT_FALSE(tuple::all_zero_q(&static_cast<const Cell&>(tuple_of({0, 0, 1}))));
  Cell rgba{};
  // Each channel keeps its low byte, so 257 gives 1, and a negative alpha leaves the tuple at
  // three bytes; an alpha of 4 adds a fourth byte.
  EXPECT_EQ(mold(*tuple::make_rgba(&rgba, 256 + 1, 2, 3, -1)), "1.2.3");
  EXPECT_EQ(mold(*tuple::make_rgba(&rgba, 1, 2, 3, 4)), "1.2.3.4");
  EXPECT_TRUE(raises([] { call({tuple_of({1, 2, 3})}, [] { actions::negate_star(); }); },
                     ErrorCategory::script, script_error::expect_arg));
  // Each random byte lies between 0 and the original byte, so a 0 byte stays 0; fifty rounds give
  // the bound many chances to fail.
  for (int i = 0; i < 50; ++i) {
    const Cell r = call({tuple_of({0, 10, 255})}, [] { actions::random_star(-1, -1, -1); });
    EXPECT_EQ(tuple::byte_at(&r, 0), 0);
    EXPECT_LE(tuple::byte_at(&r, 1), 10);
  }
}

TEST_F(TupleTest, TripleTexts) {
  // The cell fields are the header, then data1 to data3; forming writes the three data words as
  // signed integers.
  const Cell t{TYPE_TRIPLE, static_cast<u32>(INT32_MIN), 0, 7};
  EXPECT_EQ(form(t), "make triple! [-2147483648 0 7]");
  EXPECT_EQ(mold(*blk({Cell{TYPE_TRIPLE, 1, 2, 3}})), "[make triple! [1 2 3]]");
  // Arithmetic and length? on a triple! raise expect_arg.
  EXPECT_TRUE(raises([&] { binary(actions::add_star, t, integer(1)); }, ErrorCategory::script,
                     script_error::expect_arg));
  EXPECT_TRUE(raises([&] { call({t}, [] { actions::length_q_star(); }); }, ErrorCategory::script,
                     script_error::expect_arg));
}

// Scripts can only form and mold a triple: every other action is missing for it.
TEST_F(TupleTest, TripleHasOnlyTexts) {
  // datatype::row gives the action table for triple!.
  const ActionRow& row = datatype::row(TYPE_TRIPLE);
  std::vector<std::string> present;
// ZEL_ACTION_SLOTS expands this macro once per action slot; only the name is used, recording each
// slot that holds an entry.
#define ZEL_PRESENT(n, name, type) \
  if (row.name != nullptr) present.push_back(#name);
  ZEL_ACTION_SLOTS(ZEL_PRESENT)
#undef ZEL_PRESENT
  EXPECT_EQ(present, (std::vector<std::string>{"form", "mold"}));
}

}  // namespace
}  // namespace zel::test

// point2D! and point3D!: float32 arithmetic and texts against Python's struct rounding
// (reference data), comparison, construction, rounding, access and the integer hand-over.
#include "datatypes/float.h"
#include "datatypes/point.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "datatypes/integer.h"
#include "datatypes/point_cells.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using PointTest = Values;
using Entry = Cell* (*)();

// Reinterprets the 32-bit pattern as a float through memcpy, so the hex values from the reference
// file, signed zeros and NaNs included, reach the point components exactly as written and are not
// converted as numbers.
float from_bits(u32 b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// Makes a point2D! inside a zeroed local cell whose type is already point2D!, then returns a copy
// of the cell that make_at points at.
Cell p2(float x, float y) {
  Cell c{TYPE_POINT2D, 0, 0, 0};
  return *point2D::make_at(&c, x, y);
}

Cell p3(float x, float y, float z) {
  Cell c{TYPE_POINT3D, 0, 0, 0};
  return *point3D::make_at(&c, x, y, z);
}

// Builds the pair! cell directly: the signed integers are stored as their unsigned bit patterns in
// the last two fields, and the make test expects pair_of(-1, 2) to give (-1, 2).
Cell pair_of(i32 x, i32 y) { return Cell{TYPE_PAIR, 0, static_cast<u32>(x), static_cast<u32>(y)}; }

Cell float_of(double x) {
  Cell c{};
  return *float_::make_at(&c, x);
}

// Passes left and right to call as the two arguments and runs the action entry inside it; the
// tests use the returned cell as the action's result.
Cell binary(Entry entry, Cell left, Cell right) {
  return call({left, right}, [entry] { entry(); });
}

// Any name other than the four listed falls through to remainder_star, so the reference file's
// fifth operation needs no name check of its own.
Entry entry_of(const std::string& op) {
  if (op == "add") return actions::add_star;
  if (op == "subtract") return actions::subtract_star;
  if (op == "multiply") return actions::multiply_star;
  if (op == "divide") return actions::divide_star;
  return actions::remainder_star;
}

// Compares results bit for bit, so 0 and -0 differ and rounding has to match to the last bit; NaN
// is the one exception, since any NaN result matches any NaN expectation.
bool same_bits(float a, u32 expected) {
  if (std::isnan(a)) return std::isnan(from_bits(expected));
  u32 b;
  std::memcpy(&b, &a, sizeof b);
  return b == expected;
}

TEST_F(PointTest, ArithmeticAndTextsMatchFloat32Reference) {
  // ZEL_SOURCE_DIR is pasted onto the path by adjacent string literal concatenation, so the file
  // is found from any working directory.
  std::ifstream in(ZEL_SOURCE_DIR "/tests/data/point_reference.txt");
  ASSERT_TRUE(in) << "missing tests/data/point_reference.txt";
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string op, kind, ax, ay, b0, b1, rx, ry;
    // Each line holds an op, a kind, the left point's two hex floats, two right-operand fields,
    // the two hex result components, and then the expected form text.
    fields >> op >> kind >> ax >> ay >> b0 >> b1 >> rx >> ry;
    std::string text;
    // Skipping whitespace first starts the text at its first character, and getline keeps the
    // spaces inside it, as in "(1, 2)".
    std::getline(fields >> std::ws, text);
    const Cell left =
        p2(from_bits(std::stoul(ax, nullptr, 16)), from_bits(std::stoul(ay, nullptr, 16)));
    Cell right{};
    // Kind "p" makes the right operand a point2D! from two float patterns; any other kind reads b0
    // as a 64-bit double pattern for a float! and leaves b1 unused.
    if (kind == "p") {
      right = p2(from_bits(std::stoul(b0, nullptr, 16)), from_bits(std::stoul(b1, nullptr, 16)));
    } else {
      const u64 bits = std::stoull(b0, nullptr, 16);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      right = float_of(d);
    }
    const Cell r = binary(entry_of(op), left, right);
    // This assert ends the test on a result that is not a point, because the component reads that
    // follow need a point.
    ASSERT_EQ(type_of(&r), TYPE_POINT2D) << line;
    EXPECT_TRUE(same_bits(point::component(&r, 0), std::stoul(rx, nullptr, 16))) << line;
    EXPECT_TRUE(same_bits(point::component(&r, 1), std::stoul(ry, nullptr, 16))) << line;
    EXPECT_EQ(form(r), text) << line;
    ++count;
  }
  // Requires at least 501 checked lines, so an empty or cut-short data file cannot pass without
  // checking anything.
  EXPECT_GT(count, 500);
}

TEST_F(PointTest, OperandsAndTheirErrors) {
  // A pair! on the right works per component: (1, 2) + (1, 1) gives (2, 3).
  EXPECT_EQ(form(binary(actions::add_star, p2(1, 2), pair_of(1, 1))), "(2, 3)");
  EXPECT_EQ(form(binary(actions::add_star, p3(1, 2, 3), integer(1))), "(2, 3, 4)");
  EXPECT_EQ(form(binary(actions::multiply_star, p3(1, 2, 3), p3(2, 2, 0.5f))), "(2, 4, 1.5)");
  // Dividing by integer zero is not an error; both components become infinity, which the text
  // spells 1.#INF.
  EXPECT_EQ(form(binary(actions::divide_star, p2(1, 2), integer(0))), "(1.#INF, 1.#INF)");
  // 0 - (-1e-10) gives 1e-10 in each component, and form writes such a small magnitude in exponent
  // notation.
  EXPECT_EQ(form(binary(actions::subtract_star, p2(0, 0), float_of(-1e-10))), "(1e-10, 1e-10)");
  // The two operands must have the same arity: a pair! or a point2D! against a point3D! raises
  // invalid_type, and so does none!.
  EXPECT_TRUE(raises([] { binary(actions::add_star, p3(1, 2, 3), pair_of(1, 1)); },
                     ErrorCategory::script, script_error::invalid_type));
  EXPECT_TRUE(raises([] { binary(actions::add_star, p3(1, 2, 3), p2(1, 1)); },
                     ErrorCategory::script, script_error::invalid_type));
  EXPECT_TRUE(raises([] { binary(actions::add_star, p2(1, 2), none()); }, ErrorCategory::script,
                     script_error::invalid_type));
  // do_math called directly with integer::AND raises cannot_use, an operation the point type
  // refuses, which differs from the invalid_type raised for a wrong operand.
  EXPECT_TRUE(raises([] { call({p2(1, 2), float_of(1)}, [] { point2D::do_math(integer::AND); }); },
                     ErrorCategory::script, script_error::cannot_use));
}

TEST_F(PointTest, IntegerLeftOperands) {
  // With the integer on the left, each result is integer op component and the order is not
  // swapped: 1 - (1.5, 2) gives (-0.5, -1).
  EXPECT_EQ(form(binary(actions::add_star, integer(1), p2(1.5f, 2))), "(2.5, 3)");
  EXPECT_EQ(form(binary(actions::subtract_star, integer(1), p2(1.5f, 2))), "(-0.5, -1)");
  EXPECT_EQ(form(binary(actions::multiply_star, integer(2), p3(1, 2, 3))), "(2, 4, 6)");
  // The integer divided by each component.
  EXPECT_EQ(form(binary(actions::remainder_star, integer(7), p3(2, 4, 0.5f))), "(1, 3, 0)");
  // A zero component makes that component's remainder NaN rather than raising an error; 7
  // remainder 2 still gives 1.
  EXPECT_EQ(form(binary(actions::remainder_star, integer(7), p2(0, 2))), "(1.#NaN, 1)");
  // Only divide is refused with an integer on the left; it raises not_related, while add,
  // subtract, multiply and remainder are accepted.
  EXPECT_TRUE(raises([] { binary(actions::divide_star, integer(1), p2(1, 2)); },
                     ErrorCategory::script, script_error::not_related));
}

// Takes copies so that the temporaries from the helpers can be passed by address.
bool compare(Cell a, Cell b, i32 op) { return actions::compare(&a, &b, op); }

TEST_F(PointTest, Comparison) {
  // EQUAL against a pair! holds in either operand order, but a point3D! whose z is 0 is not equal
  // to the pair.
  EXPECT_TRUE(compare(p2(1, 2), pair_of(1, 2), actions::EQUAL));
  EXPECT_TRUE(compare(pair_of(1, 2), p2(1, 2), actions::EQUAL));
  EXPECT_FALSE(compare(p3(1, 2, 0), pair_of(1, 2), actions::EQUAL));
  // EQUAL accepts 1 against 1.000001f and STRICT_EQUAL does not; at 0.1 the gap to 0.1000001f is
  // not accepted by EQUAL.
  EXPECT_TRUE(compare(p2(1, 0), p2(1.000001f, 0), actions::EQUAL));
  EXPECT_FALSE(compare(p2(1, 0), p2(1.000001f, 0), actions::STRICT_EQUAL));
  EXPECT_FALSE(compare(p2(0.1f, 0), p2(0.1000001f, 0), actions::EQUAL));
  // NaN components make EQUAL false, while SAME holds for two NaNs and fails for 0 against -0.
  EXPECT_FALSE(compare(p2(NAN, 0), p2(NAN, 0), actions::EQUAL));
  EXPECT_TRUE(compare(p2(NAN, 0), p2(NAN, 0), actions::SAME));
  EXPECT_FALSE(compare(p2(0.0f, 0), p2(-0.0f, 0), actions::SAME));
  // Order is decided by the first component that differs: (1, 5) < (2, 0) and (1, 3, 0) > (1, 2,
  // 4).
  EXPECT_TRUE(compare(p2(1, 5), p2(2, 0), actions::LESSER));
  EXPECT_TRUE(compare(p3(1, 2, 3), p3(1, 2, 4), actions::LESSER));
  EXPECT_TRUE(compare(p3(1, 3, 0), p3(1, 2, 4), actions::GREATER));
  EXPECT_TRUE(raises([] { compare(p2(1, 2), integer(1), actions::LESSER); },
                     ErrorCategory::script, script_error::invalid_compare));
}

// Runs make with a datatype! value and a spec, in the form make point3D! spec.
Cell make(u32 type, Cell spec) {
  return call({type_value(type), spec}, [] { actions::make_star(); });
}

TEST_F(PointTest, MakeAndTo) {
  // A single number fills every component; in a block spec any items beyond the arity are dropped,
  // as the 4 shows; a pair! or point2D! made into a point3D! gets z 0.
  EXPECT_EQ(form(make(TYPE_POINT2D, integer(3))), "(3, 3)");
  EXPECT_EQ(form(make(TYPE_POINT3D, float_of(0.1))), "(0.1, 0.1, 0.1)");
  EXPECT_EQ(form(make(TYPE_POINT3D, *blk({integer(1), integer(2), float_of(3.5), integer(4)}))),
            "(1, 2, 3.5)");
  EXPECT_EQ(form(make(TYPE_POINT3D, pair_of(1, 2))), "(1, 2, 0)");
  EXPECT_EQ(form(make(TYPE_POINT3D, p2(1, 2))), "(1, 2, 0)");
  EXPECT_EQ(form(make(TYPE_POINT2D, pair_of(-1, 2))), "(-1, 2)");
  // Too few block items, or an item that is not a number, is a syntax malconstruct; a spec of the
  // wrong type (point3D!, none!) is bad_to_arg instead.
  EXPECT_TRUE(raises([] { make(TYPE_POINT3D, *blk({integer(1), integer(2)})); },
                     ErrorCategory::syntax, syntax_error::malconstruct));
  EXPECT_TRUE(raises([] { make(TYPE_POINT2D, *blk({integer(1), none()})); },
                     ErrorCategory::syntax, syntax_error::malconstruct));
  EXPECT_TRUE(raises([] { make(TYPE_POINT2D, p3(1, 2, 3)); }, ErrorCategory::script,
                     script_error::bad_to_arg));
  EXPECT_TRUE(raises([] { make(TYPE_POINT2D, none()); }, ErrorCategory::script,
                     script_error::bad_to_arg));
}

// round_star takes seven refinement positions, with -1 meaning absent; the first points at
// argument 1, the scale, and the fifth is set only when floor is true, which turns (-2.5, 2.5)
// into (-3, 2).
Cell round_to(Cell value, Cell scale, bool floor = false) {
  return call({value, scale},
              [floor] { actions::round_star(1, -1, -1, -1, floor ? 2 : -1, -1, -1); });
}

TEST_F(PointTest, RoundAndSignActions) {
  // Each component is rounded to the nearest multiple of the scale: 1.26 becomes 1.5 and 3.74
  // becomes 3.5.
  EXPECT_EQ(form(round_to(p2(1.26f, 3.74f), float_of(0.5))), "(1.5, 3.5)");
  EXPECT_EQ(form(round_to(p2(1.26f, 3.74f), integer(1))), "(1, 4)");
  // A pair! scale works per component: 1.26 to a multiple of 2 gives 2, and 3.74 to a multiple of
  // 3 gives 3; the next line keeps z at 7.5.
  EXPECT_EQ(form(round_to(p2(1.26f, 3.74f), pair_of(2, 3))), "(2, 3)");
  EXPECT_EQ(form(round_to(p3(1.26f, 3.74f, 7.5f), p2(1, 0.5f))), "(1, 3.5, 7.5)");
  EXPECT_EQ(form(round_to(p2(-2.5f, 2.5f), integer(1), true)), "(-3, 2)");
  // With no scale and only the second position set, -2.5 and 2.5 become -2 and 2.
  EXPECT_EQ(form(call({p2(-2.5f, 2.5f)}, [] { actions::round_star(-1, 1, -1, -1, -1, -1, -1); })),
            "(-2, 2)");
  EXPECT_TRUE(raises([] { round_to(p2(1, 2), Cell{TYPE_MONEY, 0, 0, 0}); },
                     ErrorCategory::script, script_error::not_related));
  const Cell negated = call({p2(0, 1)}, [] { actions::negate_star(); });
  // Negating a 0 component leaves +0, not -0, which signbit checks, while 1 becomes -1.
  EXPECT_FALSE(std::signbit(point::component(&negated, 0)));
  EXPECT_EQ(form(negated), "(0, -1)");
  EXPECT_EQ(form(call({p3(-1, 0, -0.5f)}, [] { actions::absolute_star(); })), "(1, 0, 0.5)");
  EXPECT_EQ(form(call({p3(1, 2, 3), none(), none()}, [] { actions::reverse_star(-1, -1); })),
            "(3, 2, 1)");
  EXPECT_EQ(form(call({p2(1, 2), none(), none()}, [] { actions::reverse_star(-1, -1); })),
            "(2, 1)");
}

TEST_F(PointTest, ComponentAccess) {
  // The word Y picks the second component as a float!, so the uppercase word matches y.
  const Cell y = call({p3(1, 2, 3), word("Y")}, [] { actions::pick_star(); });
  ASSERT_EQ(type_of(&y), TYPE_FLOAT);
  EXPECT_EQ(float_::get(&y), 2.0);
  // The path index is 1-based: integer 3 selects z.
  const Cell z = call({p3(1, 2, 3), integer(3)}, [] { actions::eval_path_star(0); });
  EXPECT_EQ(float_::get(&z), 3.0);
  EXPECT_TRUE(raises([] { call({p3(1, 2, 3), word("w")}, [] { actions::pick_star(); }); },
                     ErrorCategory::script, script_error::cannot_use));
  // Index 3 on a point2D! is out_of_range for pick but invalid_path for a path, and z on a
  // point2D! is invalid_path as well.
  EXPECT_TRUE(raises([] { call({p2(1, 2), integer(3)}, [] { actions::pick_star(); }); },
                     ErrorCategory::script, script_error::out_of_range));
  EXPECT_TRUE(raises([] { call({p2(1, 2), integer(3)}, [] { actions::eval_path_star(0); }); },
                     ErrorCategory::script, script_error::invalid_path));
  EXPECT_TRUE(raises([] { call({p2(1, 2), word("z")}, [] { actions::eval_path_star(0); }); },
                     ErrorCategory::script, script_error::invalid_path));
  Cell* p = stack::push(&static_cast<const Cell&>(p2(1, 2)));
  Cell element = word("x");
  Cell value = float_of(0.1);
  actions::eval_path(p, &element, &value, EvalPathArgs{});
  EXPECT_EQ(point::component(p, 0), 0.1f);
  Cell text = *str("1");
  // Setting a component to a string! raises invalid_type.
  EXPECT_TRUE(raises([&] { actions::eval_path(p, &element, &text, EvalPathArgs{}); },
                     ErrorCategory::script, script_error::invalid_type));
}

TEST_F(PointTest, RandomStaysWithinTheComponents) {
  for (int i = 0; i < 100; ++i) {
    // Each component gets a random value between 0 and that component, on whichever side of 0 it
    // lies; a 0 component stays 0.
    const Cell r = call({p3(10, -5, 0)}, [] { actions::random_star(-1, -1, -1); });
    EXPECT_GE(point::component(&r, 0), 0.0f);
    EXPECT_LE(point::component(&r, 0), 10.0f);
    EXPECT_LE(point::component(&r, 1), 0.0f);
    EXPECT_GE(point::component(&r, 1), -5.0f);
    EXPECT_EQ(point::component(&r, 2), 0.0f);
  }
  // With the first refinement position set, random gives an unset! instead of a point.
  const Cell seeded = call({p2(1, 2)}, [] { actions::random_star(1, -1, -1); });
  EXPECT_EQ(type_of(&seeded), TYPE_UNSET);
}

}  // namespace
}  // namespace zel::test

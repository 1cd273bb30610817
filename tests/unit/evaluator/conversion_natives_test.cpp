// Case changes in place, the composite scalar constructors with their conversions and errors,
// and transcode's scanning modes.
#include "value_natives_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "datatypes/block.h"
#include "datatypes/money.h"
#include "datatypes/money_currencies.h"
#include "datatypes/money_math.h"
#include "evaluator/number_args.h"
#include "runtime/fire.h"
#include "services/lexer.h"

namespace zel::test {
namespace {

using Conversions = ValueNatives;

// Wraps a double in a float cell through the numbers setter, so the natives see a float! argument.
Cell flt(double v) {
  Cell c;
  natives::numbers::set_float(&c, v);
  return c;
}
// Builds a path of the elements, used for refinement calls such as transcode/scan.
Cell pth(std::initializer_list<Cell> elements) { return *code(elements, TYPE_PATH); }
// Reads the 32 raw bits of a point coordinate as a float. memcpy is used so the u32 is not
// accessed through a float pointer.
float f32(u32 bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// uppercase changes the series it is given, so the original string reads ABC afterwards. With
// /part 2, only the first two characters change. A char is converted and answered as a char.
TEST_F(Conversions, CaseChangesInPlace) {
  Cell* s = str("abc");
  EXPECT_EQ(run(code({w("uppercase"), *s})), "\"ABC\"");
  EXPECT_EQ(text(*s), "ABC");
  Cell* t = str("abcd");
  EXPECT_EQ(run(code({pth({w("uppercase"), w("part")}), *t, i(2)})), "\"ABcd\"");
  EXPECT_EQ(run(code({w("lowercase"), Cell{TYPE_CHAR, 0, 'Q', 0}})), "#\"q\"");
}

TEST_F(Conversions, PairsTruncateAndRefuseWhatHasNoCoordinate) {
  // Coordinates are truncated toward zero: 1.9 gives 1 and -1.9 gives -1.
  EXPECT_EQ(run(code({w("as-pair"), flt(1.9), flt(-1.9)})), "1x-1");
  EXPECT_EQ(run(code({w("as-pair"), i(3), i(4)})), "3x4");
  // NaN, infinity, 3e9 and -2147483649.5 have no i32 value after truncation, so each one raises
  // invalid_arg. The failing value is printed with the expectation.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, 3e9, -2147483649.5}) {
    EXPECT_TRUE(raises([&] { eval(code({w("as-pair"), flt(bad), i(1)})); },
                       ErrorCategory::script, script_error::invalid_arg))
        << bad;
  }
  // -2147483648.9 truncates to -2147483648, the smallest i32, so it is still accepted.
  EXPECT_EQ(run(code({w("as-pair"), flt(-2147483648.9), i(0)})), "-2147483648x0");
}

// Point coordinates are held as float32 bits in data1, data2 and data3.
TEST_F(Conversions, PointsTakeFloat32Coordinates) {
  const Cell p = eval(code({w("as-point2D"), i(1), flt(2.5)}));
  EXPECT_EQ(type_of(&p), TYPE_POINT2D);
  EXPECT_EQ(f32(p.data1), 1.0f);
  EXPECT_EQ(f32(p.data2), 2.5f);
  const Cell q = eval(code({w("as-point3D"), i(1), flt(std::nan("")), flt(0.1)}));
  EXPECT_EQ(type_of(&q), TYPE_POINT3D);
  EXPECT_TRUE(std::isnan(f32(q.data2)));
  // 0.1 compares equal only to its float32 rounding, 0.1f. The NaN above also passes through as
  // NaN.
  EXPECT_EQ(f32(q.data3), 0.1f);
}

// The currency word comes first. An unknown currency raises bad_denom, and that error is the one
// reported even when the amount is infinite.
TEST_F(Conversions, MoneyNeedsAKnownCurrencyFirst) {
  const Cell m = eval(code({w("as-money"), lw("usd"), i(10)}));
  EXPECT_EQ(type_of(&m), TYPE_MONEY);
  EXPECT_STREQ(money::currency_code(money::get_currency(m)), "USD");
  EXPECT_EQ(money::integer_of(&m), 10);
  EXPECT_TRUE(raises(
      [] {
        eval(code({w("as-money"), lw("nosuch"), i(1)}));
      },
      ErrorCategory::script, script_error::bad_denom));
  EXPECT_TRUE(raises(
      [] {
        eval(code({w("as-money"), lw("nosuch"), flt(HUGE_VAL)}));
      },
      ErrorCategory::script, script_error::bad_denom));
}

// The lexer is initialised before any scan. transcode/scan answers a datatype for the text without
// loading it. Empty text gives none, and text that does not scan, such as 1x, gives the error!
// datatype.
TEST_F(Conversions, TranscodeScansTypesWithoutLoading) {
  lexer::init();
  const Cell t = eval(code({pth({w("transcode"), w("scan")}), *str("12")}));
  EXPECT_EQ(type_of(&t), TYPE_DATATYPE);
  EXPECT_EQ(t.data1, static_cast<u32>(TYPE_INTEGER));
  EXPECT_EQ(run(code({pth({w("transcode"), w("scan")}), *str("")})), "none");
  const Cell bad = eval(code({pth({w("transcode"), w("scan")}), *str("1x")}));
  EXPECT_EQ(type_of(&bad), TYPE_DATATYPE);
  EXPECT_EQ(bad.data1, static_cast<u32>(TYPE_ERROR));
  // loading
  EXPECT_EQ(run(code({w("transcode"), *str("1 [2]")})), "[1 [2]]");
  EXPECT_EQ(run(code({pth({w("transcode"), w("one")}), *str("1 [2]")})), "1");
  // /into appends the loaded values after the block's existing 0.
  Cell* into = code({i(0)});
  eval(code({pth({w("transcode"), w("into")}), *str("1 2"), *into}));
  EXPECT_EQ(mold(*into), "[0 1 2]");
  // /next answers the source moved past the first value as the second cell
  const Cell next = eval(code({pth({w("transcode"), w("next")}), *str("1 [2]")}));
  ASSERT_EQ(type_of(&next), TYPE_BLOCK);
  ASSERT_EQ(block::length_from_head(&next), 2);
  // The second cell is the rest of the source, which starts with the space before [2].
  EXPECT_EQ(mold(*block::abs_cell_at(&next, 1)), "\" [2]\"");
}

}  // namespace
}  // namespace zel::test

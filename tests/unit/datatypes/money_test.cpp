// money!: texts, arithmetic with money, integer, float and percent operands, comparison,
// rounding, construction, accessors and random amounts.
#include "datatypes/float.h"
#include "datatypes/money.h"

#include <cstring>
#include <string>

#include "datatypes/integer.h"
#include "datatypes/money_currencies.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using MoneyTest = Values;
using Entry = Cell* (*)();

// A money! from its literal text: "-USD$1'234.50", "$3", "EUR$0.129".
Cell money_of(const std::string& literal) {
  // Whatever lies between the optional '-' and the '$' is a currency code, looked up with
  // `find_currency_text`; with no code the currency stays 0. Each literal must contain a '$'. For
  // "-USD$1'234.50": negative, start 1, dollar 4, code "USD" of length 3, digits "1'234.50".
  const bool negative = literal[0] == '-';
  const size_t start = negative ? 1 : 0;
  const size_t dollar = literal.find('$');
  i32 currency = 0;
  if (dollar > start) {
    currency = money::find_currency_text(literal.data() + start, static_cast<i32>(dollar - start));
  }
  const char* digits = literal.data() + dollar + 1;
  const char* end = literal.data() + literal.size();
  const char* point = std::strchr(digits, '.');
  Cell m{};
  EXPECT_EQ(money::from_string(m, negative, digits, point, end), money::Status::ok) << literal;
  money::set_currency(m, static_cast<u8>(currency));
  return m;
}

// Builds a float in a local cell and returns a copy of it.
Cell float_of(double x) {
  Cell c{};
  return *float_::make_at(&c, x);
}

// Takes the fraction, so 0.1 is ten percent; the float cell is simply retyped.
Cell percent_of(double fraction) { return as_type(float_of(fraction), TYPE_PERCENT); }

// Pushes both operands and runs the action; `call` returns the value the action leaves.
Cell binary(Entry entry, Cell left, Cell right) {
  return call({left, right}, [entry] { entry(); });
}

// Takes the cells by value so the action gets addressable copies.
bool compare(Cell a, Cell b, i32 op) { return actions::compare(&a, &b, op); }

// Mold shows two fraction digits, form adds apostrophe grouping, and the all mold shows all five.
// Digits beyond the shown ones are cut, not rounded: 0.129 gives 0.12. Negative zero prints
// without a sign.
TEST_F(MoneyTest, MoldFormAndAll) {
  struct Case { const char* value; const char* molded; const char* formed; const char* all;
  } cases[] = {
      {"$1234.5", "$1234.50", "$1'234.50", "$1234.50000"},
      {"-USD$0.129", "-USD$0.12", "-USD$0.12", "-USD$0.12900"},
      {"$0.5", "$0.50", "$0.50", "$0.50000"},
      {"-$1234567.891", "-$1234567.89", "-$1'234'567.89", "-$1234567.89100"},
      {"-$0", "$0.00", "$0.00", "$0.00000"},
      {"EUR$99999999999999999.99999", "EUR$99999999999999999.99",
       "EUR$99'999'999'999'999'999.99", "EUR$99999999999999999.99999"},
      {"ZEL$123", "ZEL$123.00", "ZEL$123.00", "ZEL$123.00000"},
      {"XPF$1000", "XPF$1000.00", "XPF$1'000.00", "XPF$1000.00000"}};
  for (const Case& c : cases) {
    EXPECT_EQ(mold(money_of(c.value)), c.molded) << c.value;
    EXPECT_EQ(form(money_of(c.value)), c.formed) << c.value;
    EXPECT_EQ(mold(money_of(c.value), false, true), c.all) << c.value;
  }
}

// The reader is a captureless lambda, so the setting it returns must be static to outlive the
// lambda. 0 shows no fraction, 7 is capped at the five digits an amount has, and none falls back
// to two. Clearing the reader at the end keeps later tests on the default.
TEST_F(MoneyTest, MoneyDigitsSetting) {
  static Cell setting = integer(0);
  money::set_digits_reader([]() -> const Cell* { return &setting; });
  EXPECT_EQ(form(money_of("$1.99")), "$1");
  setting = integer(7);
  EXPECT_EQ(form(money_of("$1.99")), "$1.99000");
  setting = none();
  EXPECT_EQ(form(money_of("$1.99")), "$1.99");
  money::set_digits_reader(nullptr);
}

// A currency-less operand takes the other operand's currency. Integers may stand on either side of
// multiply. A float factor's product is truncated to five digits. The remainder takes the sign of
// the dividend, so -$7 rem $2 gives -$1.
TEST_F(MoneyTest, ArithmeticMixesNumbers) {
  struct Case { Entry entry; Cell left, right; const char* expected; } cases[] = {
      {actions::add_star, money_of("$1"), money_of("$2.50"), "$3.50"},
      {actions::subtract_star, money_of("$5"), money_of("$7"), "-$2.00"},
      {actions::subtract_star, money_of("-$3"), money_of("-$5"), "$2.00"},
      {actions::multiply_star, money_of("$3"), integer(2), "$6.00"},
      {actions::multiply_star, integer(2), money_of("$3"), "$6.00"},
      {actions::multiply_star, money_of("$2.5"), integer(2), "$5.00"},
      {actions::divide_star, money_of("$10"), integer(4), "$2.50"},
      {actions::divide_star, money_of("$10"), integer(3), "$3.33333"},
      {actions::add_star, money_of("USD$1"), money_of("$1"), "USD$2.00"},
      {actions::add_star, money_of("$1"), money_of("EUR$1"), "EUR$2.00"},
      {actions::subtract_star, integer(1), money_of("CHF$0.25"), "CHF$0.75"},
      {actions::multiply_star, money_of("$1"), float_of(0.1234567), "$0.12345"},
      {actions::remainder_star, money_of("$7"), money_of("$2"), "$1.00"},
      {actions::remainder_star, money_of("-$7"), money_of("$2"), "-$1.00"},
      {actions::remainder_star, money_of("$7"), money_of("-$2"), "$1.00"},
      {actions::remainder_star, money_of("$7.5"), integer(2), "$1.50"},
      {actions::divide_star, money_of("-$7"), integer(2), "-$3.50"},
      {actions::divide_star, money_of("-$7"), integer(-2), "$3.50"}};
  for (const Case& c : cases) {
    const Cell r = binary(c.entry, c.left, c.right);
    EXPECT_EQ(type_of(&r), TYPE_MONEY) << c.expected;
    // Compares only a prefix of the full mold. An expectation such as "$3.50" therefore matches
    // "$3.50000".
    EXPECT_EQ(mold(r, false, true).substr(0, std::strlen(c.expected)), c.expected);
  }
  // float! and percent! left operands hand their arithmetic over to money!.
  const Cell sum = call({float_of(1.5), money_of("$1")}, [] { money::do_math(integer::ADD); });
  EXPECT_EQ(mold(sum), "$2.50");
  const Cell tithe =
      call({percent_of(0.1), money_of("$100")}, [] { money::do_math(integer::MULTIPLY); });
  EXPECT_EQ(mold(tithe), "$10.00");
  // $1 / 3 truncates to $0.33333, so multiplying back by 3 gives $0.99999 and not $1.
  const Cell third = binary(actions::divide_star, money_of("$1"), integer(3));
  EXPECT_EQ(mold(binary(actions::multiply_star, third, integer(3)), false, true), "$0.99999");
}

// Dividing money by money drops the currency and yields a float! ratio.
TEST_F(MoneyTest, MoneyByMoneyDivisionIsAFloat) {
  const Cell r = binary(actions::divide_star, money_of("$6"), money_of("$3"));
  ASSERT_EQ(type_of(&r), TYPE_FLOAT);
  EXPECT_EQ(float_::get(&r), 2.0);
  const Cell q = binary(actions::divide_star, money_of("-$1"), money_of("$8"));
  EXPECT_EQ(float_::get(&q), -0.125);
}

// Money times money, and integer divided by money or taking its remainder, are type errors.
// Different currencies raise `wrong_denom`. Results beyond 17 integer digits raise `type_limit`,
// as does 0.001 × 0.001, which has no digit within five fraction places. A float too large to
// convert, such as 1e17, raises `bad_make_arg`. Zero divisors raise the math error.
TEST_F(MoneyTest, ArithmeticErrors) {
  struct Case { Entry entry; Cell left, right; ErrorCategory category; int id; } cases[] = {
      {actions::multiply_star, money_of("$2"), money_of("$3"), ErrorCategory::script,
       script_error::invalid_type},
      {actions::divide_star, integer(6), money_of("$3"), ErrorCategory::script,
       script_error::invalid_type},
      {actions::remainder_star, integer(6), money_of("$3"), ErrorCategory::script,
       script_error::invalid_type},
      {actions::add_star, money_of("USD$1"), money_of("EUR$1"), ErrorCategory::script,
       script_error::wrong_denom},
      {actions::add_star, money_of("$1"), character('a'), ErrorCategory::script,
       script_error::invalid_type},
      {actions::add_star, money_of("$99999999999999999"), integer(1), ErrorCategory::script,
       script_error::type_limit},
      {actions::multiply_star, money_of("$0.001"), float_of(0.001), ErrorCategory::script,
       script_error::type_limit},
      {actions::multiply_star, money_of("$10000000000"), integer(10000000), ErrorCategory::script,
       script_error::type_limit},
      {actions::divide_star, money_of("$1"), integer(0), ErrorCategory::math,
       math_error::zero_divide},
      {actions::remainder_star, money_of("$1"), money_of("$0"), ErrorCategory::math,
       math_error::zero_divide},
      {actions::add_star, money_of("$1"), float_of(1e17), ErrorCategory::script,
       script_error::bad_make_arg},
      {actions::and_tilde_star, integer(1), money_of("$1"), ErrorCategory::script,
       script_error::invalid_type}};
  for (const Case& c : cases) {
    EXPECT_TRUE(raises([&] { binary(c.entry, c.left, c.right); }, c.category, c.id));
  }
}

// EQUAL lets a missing currency match any currency, while STRICT_EQUAL does not. Integers and
// floats compare by amount, whichever side they are on, and money never equals a string.
TEST_F(MoneyTest, Comparison) {
  EXPECT_TRUE(compare(money_of("USD$1"), money_of("$1"), actions::EQUAL));
  EXPECT_FALSE(compare(money_of("USD$1"), money_of("$1"), actions::STRICT_EQUAL));
  EXPECT_FALSE(compare(money_of("USD$1"), money_of("EUR$1"), actions::EQUAL));
  EXPECT_TRUE(compare(money_of("USD$1"), money_of("EUR$1"), actions::NOT_EQUAL));
  EXPECT_TRUE(compare(money_of("$1"), integer(1), actions::EQUAL));
  EXPECT_TRUE(compare(integer(1), money_of("$1"), actions::EQUAL));
  EXPECT_TRUE(compare(money_of("$1"), float_of(1.5), actions::LESSER));
  EXPECT_TRUE(compare(money_of("-$2"), money_of("-$1"), actions::LESSER));
  EXPECT_TRUE(compare(money_of("$0"), money_of("-$0"), actions::EQUAL));
  EXPECT_FALSE(compare(money_of("$1"), integer(1), actions::STRICT_EQUAL));
  EXPECT_TRUE(compare(money_of("$1"), float_of(1e-6), actions::GREATER));
  EXPECT_FALSE(compare(money_of("$1"), str("$1")[0], actions::EQUAL));
  // The find comparison: a currency on the key must match; a key without one matches any.
  EXPECT_TRUE(compare(money_of("USD$1"), money_of("$1"), actions::FIND));
  EXPECT_FALSE(compare(money_of("$1"), money_of("USD$1"), actions::FIND));
  // Sorting orders by currency first: none, then the codes alphabetically.
  Cell none9 = money_of("$9"), bgn9 = money_of("BGN$9"), btc1 = money_of("BTC$1");
  // Sort order looks at currency first: no currency, then the codes alphabetically. So $9 sorts
  // before BTC$1 despite the larger amount.
  EXPECT_EQ(actions::compare_value(&none9, &btc1, actions::SORT), -1);
  EXPECT_EQ(actions::compare_value(&bgn9, &btc1, actions::SORT), -1);
  EXPECT_EQ(actions::compare_value(&btc1, &bgn9, actions::CASE_SORT), 1);
  EXPECT_TRUE(raises([] { compare(money_of("USD$1"), money_of("EUR$2"), actions::LESSER); },
                     ErrorCategory::script, script_error::wrong_denom));
  // A float with more fraction digits than money holds cannot be ordered against money and raises
  // `bad_make_arg`.
  EXPECT_TRUE(raises([] { compare(money_of("$1"), float_of(0.123456), actions::LESSER); },
                     ErrorCategory::script, script_error::bad_make_arg));
}

// The first argument is 1 when a scale value is pushed and -1 otherwise. The named mode's slot
// gets 2 with a scale and 1 without one, and every other slot gets -1. An empty flag matches no
// mode, so the default rounding applies.
Cell round_call(Cell value, const Cell* scale, const char* flag) {
  Cell r{};
  if (scale) {
    r = call({value, *scale}, [flag] {
      actions::round_star(1, std::strcmp(flag, "even") ? -1 : 2,
                          std::strcmp(flag, "down") ? -1 : 2,
                          std::strcmp(flag, "half-down") ? -1 : 2,
                          std::strcmp(flag, "floor") ? -1 : 2,
                          std::strcmp(flag, "ceiling") ? -1 : 2,
                          std::strcmp(flag, "half-ceiling") ? -1 : 2);
    });
  } else {
    r = call({value}, [flag] {
      actions::round_star(-1, std::strcmp(flag, "even") ? -1 : 1,
                          std::strcmp(flag, "down") ? -1 : 1,
                          std::strcmp(flag, "half-down") ? -1 : 1,
                          std::strcmp(flag, "floor") ? -1 : 1,
                          std::strcmp(flag, "ceiling") ? -1 : 1,
                          std::strcmp(flag, "half-ceiling") ? -1 : 1);
    });
  }
  return r;
}

// Default rounding takes ties away from zero: 2.5 gives 3 and -2.5 gives -3. The scale may be
// money, integer or float, so $1.3 to 0.5 gives $1.50. The currency on the value is kept.
TEST_F(MoneyTest, Round) {
  const Cell cent = money_of("$0.01");
  const Cell five = integer(5);
  const Cell half = float_of(0.5);
  struct Case { const char* value; const Cell* scale; const char* flag; const char* expected;
  } cases[] = {{"$2.5", nullptr, "", "$3.00"},
               {"-$2.5", nullptr, "", "-$3.00"},
               {"$2.5", nullptr, "even", "$2.00"},
               {"$3.5", nullptr, "even", "$4.00"},
               {"$2.5", nullptr, "half-down", "$2.00"},
               {"-$2.5", nullptr, "half-ceiling", "-$2.00"},
               {"$2.7", nullptr, "down", "$2.00"},
               {"-$2.2", nullptr, "floor", "-$3.00"},
               {"$2.2", nullptr, "ceiling", "$3.00"},
               {"$3", nullptr, "ceiling", "$3.00"},
               {"-$3", nullptr, "floor", "-$3.00"},
               {"USD$1.234", &cent, "", "USD$1.23"},
               {"$17", &five, "", "$15.00"},
               {"$1.3", &half, "", "$1.50"}};
  for (const Case& c : cases) {
    EXPECT_EQ(mold(round_call(money_of(c.value), c.scale, c.flag)), c.expected)
        << c.value << " " << c.flag;
  }
  // A string scale is unrelated and raises `not_related`. Rounding $99999999999999999.9 up needs
  // an 18th integer digit and raises `type_limit`.
  const Cell text = *str("x");
  EXPECT_TRUE(raises([&] { round_call(money_of("$1"), &text, ""); }, ErrorCategory::script,
                     script_error::not_related));
  const Cell big = money_of("$99999999999999999.9");
  EXPECT_TRUE(raises([&] { round_call(big, nullptr, ""); }, ErrorCategory::script,
                     script_error::type_limit));
}

// Pushes the money! datatype and then the spec, the argument order make and to expect.
Cell make_money(Cell spec) {
  return call({type_value(TYPE_MONEY), spec}, [] { actions::make_star(); });
}

Cell to_money(Cell spec) {
  return call({type_value(TYPE_MONEY), spec}, [] { actions::to_star(); });
}

// A lone word gives zero in that currency, upper-cased. In a block, the second integer is
// hundred-thousandths: 50 gives .00050 and 50000 gives .50. A negative first integer makes the
// whole amount negative. Rejected specs include a currency with no amount, an unknown code, a
// float followed by an integer, a fraction of 100000, three numbers, an empty block, an unknown
// word and a float with six fraction digits.
TEST_F(MoneyTest, MakeAndTo) {
  EXPECT_EQ(mold(make_money(word("usd"))), "USD$0.00");
  EXPECT_EQ(mold(make_money(*blk({word("EUR"), integer(12), integer(50)})), false, true),
            "EUR$12.00050");
  EXPECT_EQ(mold(make_money(*blk({integer(12), integer(50000)}))), "$12.50");
  EXPECT_EQ(mold(make_money(*blk({integer(-12), integer(5)})), false, true), "-$12.00005");
  EXPECT_EQ(mold(make_money(*blk({word("chf"), float_of(-1.25)}))), "-CHF$1.25");
  EXPECT_EQ(mold(to_money(float_of(12.5))), "$12.50");
  EXPECT_EQ(mold(to_money(integer(INT32_MIN))), "-$2147483648.00");
  EXPECT_EQ(mold(to_money(money_of("USD$3"))), "USD$3.00");
  const Cell bad_makes[] = {*blk({word("EUR")}), *blk({word("XXX"), integer(1)}),
                            *blk({float_of(1.5), integer(2)}), *blk({integer(1), integer(100000)}),
                            *blk({integer(1), integer(2), integer(3)}), *blk({}), word("xyz"),
                            *blk({float_of(0.123456)})};
  for (const Cell& spec : bad_makes) {
    EXPECT_TRUE(raises([&] { make_money(spec); }, ErrorCategory::script,
                       script_error::bad_make_arg)) << &spec - bad_makes;
  }
  // A float too large for money raises `bad_make_arg`, while a non-number such as none raises
  // `bad_to_arg`.
  EXPECT_TRUE(raises([] { to_money(float_of(1e20)); }, ErrorCategory::script,
                     script_error::bad_make_arg));
  EXPECT_TRUE(raises([] { to_money(none()); }, ErrorCategory::script, script_error::bad_to_arg));
}

// Conversion to integer! truncates toward zero, and an amount of 2^31 or more raises `type_limit`.
TEST_F(MoneyTest, ToInteger) {
  const auto to_int = [](Cell m) {
    return call({type_value(TYPE_INTEGER), m}, [] { actions::to_star(); });
  };
  EXPECT_EQ(integer::get(&static_cast<const Cell&>(to_int(money_of("$2147483647.99")))),
            2147483647);
  EXPECT_EQ(integer::get(&static_cast<const Cell&>(to_int(money_of("-$2147483648.5")))),
            INT32_MIN);
  EXPECT_TRUE(raises([&] { to_int(money_of("$2147483648")); }, ErrorCategory::script,
                     script_error::type_limit));
}

// The path "code" yields the currency as a word, and "AMOUNT" is matched case-insensitively and
// gives the amount without its currency. Pick 2 gives the amount, and pick 1 on a currency-less
// value gives none. Index 3, unknown paths and path assignment raise errors. Parity follows the
// integer part: 12.34 is even and 3.99 is odd. Absolute and negate keep the currency.
TEST_F(MoneyTest, AccessorsAndParity) {
  const Cell m = money_of("USD$12.34");
  const Cell code = call({m, word("code")}, [] { actions::eval_path_star(0); });
  ASSERT_EQ(type_of(&code), TYPE_WORD);
  EXPECT_STREQ(symbol_table::name(static_cast<i32>(code.data2), nullptr), "USD");
  EXPECT_EQ(mold(call({m, word("AMOUNT")}, [] { actions::eval_path_star(0); })), "$12.34");
  EXPECT_EQ(mold(call({m, integer(2)}, [] { actions::pick_star(); })), "$12.34");
  EXPECT_EQ(type_of(&static_cast<const Cell&>(
                call({money_of("$1"), integer(1)}, [] { actions::pick_star(); }))),
            TYPE_NONE);
  EXPECT_TRUE(raises([] { call({money_of("$1"), integer(3)}, [] { actions::pick_star(); }); },
                     ErrorCategory::script, script_error::out_of_range));
  EXPECT_TRUE(raises([&] { call({m, word("cents")}, [] { actions::eval_path_star(0); }); },
                     ErrorCategory::script, script_error::invalid_path));
  EXPECT_TRUE(raises(
      [&] { call({m, word("code"), integer(1)}, [] { actions::eval_path_star(1); }); },
      ErrorCategory::script, script_error::bad_path_set));
  EXPECT_TRUE(actions::even_q(stack::push(&m)));
  Cell odd = money_of("$3.99");
  EXPECT_TRUE(actions::odd_q(&odd));
  EXPECT_EQ(mold(call({money_of("-EUR$2")}, [] { actions::absolute_star(); })), "EUR$2.00");
  EXPECT_EQ(mold(call({money_of("EUR$2")}, [] { actions::negate_star(); })), "-EUR$2.00");
}

// Two hundred draws per value check that each result's magnitude is no larger than the argument's
// and that the currency is kept. This holds for negative values and the largest amount too. With
// the seed slot set, random returns unset instead of a money value.
TEST_F(MoneyTest, RandomNeverExceedsTheValue) {
  for (const char* text : {"$123.45", "-USD$9", "$0.00001", "$99999999999999999.99999"}) {
    const Cell m = money_of(text);
    for (int i = 0; i < 200; ++i) {
      Cell r = call({m}, [] { actions::random_star(-1, -1, -1); });
      Cell a = m;
      money::absolute_value(a);
      money::absolute_value(r);
      EXPECT_LE(money::compare_amounts_signed(r, a), 0) << text;
      EXPECT_EQ(money::get_currency(r), money::get_currency(m));
    }
  }
  Cell seeded = call({money_of("$5")}, [] { actions::random_star(1, -1, -1); });
  EXPECT_EQ(type_of(&seeded), TYPE_UNSET);
}

}  // namespace
}  // namespace zel::test

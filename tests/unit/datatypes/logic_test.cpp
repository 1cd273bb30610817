// unset!, none! and logic!: the truth rule, texts, conversions and the bitwise actions.
#include "datatypes/logic.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using LogicTest = Values;

TEST_F(LogicTest, TruthRule) {
  const Cell unset{TYPE_UNSET, 0, 0, 0};
  // Only none and false are false; integer 0, unset and the zero character are true.
  struct Case { Cell value; bool truth; } cases[] = {
      {none(), false}, {logic(false), false}, {logic(true), true}, {integer(0), true},
      {unset, true}, {character(0), true}};
  for (const Case& c : cases) EXPECT_EQ(logic::true_q(&c.value, false, nullptr), c.truth);
  // Passing true as the second argument makes an unset value raise no_value instead of counting as
  // true.
  EXPECT_TRUE(raises([&] { logic::true_q(&unset, true, nullptr); }, ErrorCategory::script,
                     script_error::no_value));
  // As an argument, unset raises no_return.
  EXPECT_TRUE(raises([&] { call({unset}, [] { logic::check_arg_true_q(); }); },
                     ErrorCategory::script, script_error::no_return));
}

TEST_F(LogicTest, Texts) {
  const Cell unset{TYPE_UNSET, 0, 0, 0};
  struct Case { Cell value; const char* formed; const char* molded; const char* all; } cases[] = {
      {unset, "", "unset", "#(unset)"},
      {none(), "none", "none", "#(none)"},
      {logic(true), "true", "true", "#(true)"},
      {logic(false), "false", "false", "#(false)"}};
  for (const Case& c : cases) {
    EXPECT_EQ(form(c.value), c.formed);
    EXPECT_EQ(mold(c.value), c.molded);
    EXPECT_EQ(mold(c.value, false, true), c.all);
  }
}

TEST_F(LogicTest, MakeAndTo) {
  const Cell proto = type_value(TYPE_LOGIC);
  Cell zero_float{12, 0, 0, 0x80000000};  // -0.0
  Cell one_half{12, 0, 0, 0x3FF80000};    // 1.5
  struct Case { Cell spec; bool made; bool converted; } cases[] = {
      {integer(0), false, true}, {integer(7), true, true}, {zero_float, false, true},
      {one_half, true, true}, {none(), false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(call({proto, c.spec}, [] { actions::make_star(); }).data1, c.made ? 1u : 0u);
    EXPECT_EQ(call({proto, c.spec}, [] { actions::to_star(); }).data1, c.converted ? 1u : 0u);
  }
}

TEST_F(LogicTest, BitwiseActions) {
  // true xor true is false.
  EXPECT_EQ(call({logic(true), logic(true)}, [] { actions::xor_tilde_star(); }).data1, 0u);
  EXPECT_EQ(call({logic(false), logic(true)}, [] { actions::or_tilde_star(); }).data1, 1u);
  EXPECT_EQ(call({logic(false)}, [] { actions::complement_star(); }).data1, 1u);
  // Mixing logic with an integer raises expect_arg.
  EXPECT_TRUE(raises([] { call({logic(true), integer(1)}, [] { actions::and_tilde_star(); }); },
                     ErrorCategory::script, script_error::expect_arg));
}

TEST_F(LogicTest, NoneAnswersNoneToSeriesActions) {
  // none given as the series to length?, clear, find or take answers none instead of raising.
  EXPECT_EQ(call({none()}, [] { actions::length_q_star(); }).header, TYPE_NONE);
  EXPECT_EQ(call({none()}, [] { actions::clear_star(); }).header, TYPE_NONE);
  EXPECT_EQ(call({none(), integer(1)}, [] {
              actions::find_star(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
            }).header,
            TYPE_NONE);
  EXPECT_EQ(call({none()}, [] { actions::take_star(-1, -1, -1); }).header, TYPE_NONE);
}

}  // namespace
}  // namespace zel::test

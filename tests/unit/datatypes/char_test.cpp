// char!: arithmetic within the codepoint range, conversion, mold and form.
#include <cstring>

#include "datatypes/char.h"
#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using CharTest = Values;

// Char arithmetic keeps the result a char. Each operation works on codepoints: 0x61 + 1 = 0x62,
// and char + char adds both codepoints, so 0x61 + 0x62 = 0xC3. 0x61 * 2 = 0xC2, and 0x7A / 2 is
// 122 / 2 = 61 = 0x3D.
TEST_F(CharTest, ArithmeticKeepsChar) {
  const Cell a = character(0x61);
  EXPECT_EQ(call({a, integer(1)}, [] { actions::add_star(); }).data2, 0x62u);
  EXPECT_EQ(call({a, character(0x62)}, [] { actions::add_star(); }).data2, 0xC3u);
  EXPECT_EQ(call({a, integer(2)}, [] { actions::multiply_star(); }).data2, 0xC2u);
  const Cell r = call({character(0x7A), integer(2)}, [] { actions::divide_star(); });
  EXPECT_EQ(type_of(&r), TYPE_CHAR);
  EXPECT_EQ(r.data2, 0x3Du);
  // A float operand loses its fraction rather than being rounded: 0x61 + 1.9 gives 0x62, not 0x63.
  Cell f = *float_::make_at(stack::alloc_slot(), 1.9);
  EXPECT_EQ(call({a, f}, [] { actions::add_star(); }).data2, 0x62u);
}

TEST_F(CharTest, RangeErrors) {
  // The codepoint range is closed at both ends: one past 0x10FFFF overflows.
  EXPECT_TRUE(raises([] { call({character(0x10FFFF), integer(1)}, [] { actions::add_star(); }); },
                     ErrorCategory::math, math_error::overflow));
  // 0x61 - 98 = -1 is below zero, and this is also reported as a math overflow, not as a range
  // error.
  EXPECT_TRUE(raises([] { call({character(0x61), integer(98)}, [] { actions::subtract_star(); }); },
                     ErrorCategory::math, math_error::overflow));
  EXPECT_TRUE(raises([] { call({character(0x61), integer(0)}, [] { actions::divide_star(); }); },
                     ErrorCategory::math, math_error::zero_divide));
  const Cell proto = type_value(TYPE_CHAR);
  // Converting an integer with `to` checks the same range, but reports it as a script out_of_range
  // error instead of a math overflow.
  for (i32 v : {0x110000, -1}) {
    EXPECT_TRUE(raises([&] { call({proto, integer(v)}, [] { actions::to_star(); }); },
                       ErrorCategory::script, script_error::out_of_range));
  }
  // An empty string has no first codepoint to take.
  EXPECT_TRUE(raises([&] { call({proto, *str("")}, [] { actions::to_star(); }); },
                     ErrorCategory::script, script_error::bad_to_arg));
}

TEST_F(CharTest, Conversions) {
  const Cell proto = type_value(TYPE_CHAR);
  // Converting 65.7 drops the fraction, giving 65 = 0x41.
  Cell f = *float_::make_at(stack::alloc_slot(), 65.7);
  EXPECT_EQ(call({proto, f}, [] { actions::to_star(); }).data2, 0x41u);
  // A string converts to its first codepoint, decoded from however many UTF-8 bytes it spans; here
  // the two leading bytes give 0xE9.
  EXPECT_EQ(call({proto, *str("\xC3\xA9t\xC3\xA9")}, [] { actions::to_star(); }).data2, 0xE9u);
  // A binary is built by reusing a string's series. The two bytes are written into its arena
  // storage, and tail is moved to offset + 2 so its length is 2. Only then is the header retagged
  // as TYPE_BINARY. The bytes then decode to the same codepoint as the string above.
  Cell bytes = *str("x");
  const u8 utf8[] = {0xC3, 0xA9};
  SeriesBuffer* s = memory::series_of(bytes.data2);
  std::memcpy(arena::at(s->offset), utf8, 2);
  s->tail = s->offset + 2;
  bytes.header = TYPE_BINARY;
  EXPECT_EQ(call({proto, bytes}, [] { actions::to_star(); }).data2, 0xE9u);
}

TEST_F(CharTest, MoldAndForm) {
  // Each case pairs the default mold with the mold whose third argument is true. Control and
  // special codepoints use caret escapes in both: ^/, ^~, ^@, ^" and ^(85). Only the second form
  // also hex-escapes 0xE9 and 0x1F600, which the default writes as raw UTF-8.
  struct Case { u32 cp; const char* molded; const char* all;
  } cases[] = {{'a', "#\"a\"", "#\"a\""},
               {0x0A, "#\"^/\"", "#\"^/\""},
               {0xE9, "#\"\xC3\xA9\"", "#\"^(E9)\""},
               {0x85, "#\"^(85)\"", "#\"^(85)\""},
               {0x7F, "#\"^~\"", "#\"^~\""},
               {0, "#\"^@\"", "#\"^@\""},
               {'"', "#\"^\"\"", "#\"^\"\""},
               {0x1F600, "#\"\xF0\x9F\x98\x80\"", "#\"^(1F600)\""}};
  for (const Case& c : cases) {
    EXPECT_EQ(mold(character(c.cp)), c.molded);
    EXPECT_EQ(mold(character(c.cp), false, true), c.all);
  }
  // Form writes the bare UTF-8 bytes of the codepoint, with no #"…" wrapper.
  EXPECT_EQ(form(character(0x4E2D)), "\xE4\xB8\xAD");
  // Negate with a char as its only argument is refused as a script expect_arg error.
  EXPECT_TRUE(raises([] { call({character('a')}, [] { actions::negate_star(); }); },
                     ErrorCategory::script, script_error::expect_arg));
}

}  // namespace
}  // namespace zel::test

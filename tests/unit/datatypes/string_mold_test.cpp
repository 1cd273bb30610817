// String mold and form: quotes or braces, caret escapes, Latin-1, BMP and astral text, /part.
#include "value_fixture.h"

namespace zel::test {
namespace {

using StringMoldTest = Values;

// Quotes are the default; braces are chosen when the text holds a double quote, has 50 or more
// characters, or has more than two line breaks. Inside braces an unmatched brace gets a caret and
// a matched pair stays. The all form, third argument true, also writes E9h and wider code points
// as ^(hex), which plain mold leaves as they are.
TEST_F(StringMoldTest, MoldChoosesDelimitersAndEscapes) {
  // 49 characters still mold in quotes, while 50 switch to braces.
  const std::string letters49(49, 'a');
  const std::string letters50(50, 'a');
  struct Case { std::string in; std::string molded; std::string all; } cases[] = {
      {"", "\"\"", "\"\""},
      {"say \"hi\"", "{say \"hi\"}", "{say \"hi\"}"},
      {"a^b", "\"a^^b\"", "\"a^^b\""},
      {letters49, "\"" + letters49 + "\"", "\"" + letters49 + "\""},
      {letters50, "{" + letters50 + "}", "{" + letters50 + "}"},
      {"a\nb\nc", "\"a^/b^/c\"", "\"a^/b^/c\""},
      {"a\nb\nc\nd", "{a^/b^/c^/d}", "{a^/b^/c^/d}"},
      {"x{y\"", "{x^{y\"}", "{x^{y\"}"},
      {"{a}\"", "{{a}\"}", "{{a}\"}"},
      {"}\"", "{^}\"}", "{^}\"}"},
      {"tab\there", "\"tab^-here\"", "\"tab^-here\""},
      {"\xC3\xA9", "\"\xC3\xA9\"", "\"^(E9)\""},
      {"\xC2\x85", "\"^(85)\"", "\"^(85)\""},
      {"\x7F\x1E", "\"^~^(1E)\"", "\"^~^(1E)\""},
      {std::string("\0", 1), "\"^@\"", "\"^@\""},
      {"\xE4\xB8\xAD\xE6\x96\x87", "\"\xE4\xB8\xAD\xE6\x96\x87\"", "\"^(4E2D)^(6587)\""},
      {"\xF0\x9F\x98\x80!", "\"\xF0\x9F\x98\x80!\"", "\"^(1F600)!\""}};
  for (const Case& c : cases) {
    const Cell s = *str(c.in);
    EXPECT_EQ(mold(s), c.molded) << c.in;
    EXPECT_EQ(mold(s, false, true), c.all) << c.in;
    // form answers the text unchanged in every case.
    EXPECT_EQ(form(s), c.in);
  }
}

TEST_F(StringMoldTest, FormAndMoldWithPart) {
  const Cell s = *str("abcdef");
  const Cell three = integer(3);
  const Cell zero = integer(0);
  EXPECT_EQ(text(call({s, three}, [] { actions::form_star(1); })), "abc");
  EXPECT_EQ(text(call({s, zero}, [] { actions::form_star(1); })), "");
  // part limits the molded output itself, so three characters include the opening quote: "\"ab".
  EXPECT_EQ(text(call({s, three}, [] { actions::mold_star(-1, -1, -1, 1); })), "\"ab");
  const Cell short_text = *str("ab");
  // A part longer than the text forms the whole text.
  EXPECT_EQ(text(call({short_text, three}, [] { actions::form_star(1); })), "ab");
}

TEST_F(StringMoldTest, MoldFromTheHead) {
  Cell s = *str("abc");
  s.data1 = 1;
  // Mold starts at the current index, 1, leaving out the "a".
  EXPECT_EQ(mold(s), "\"bc\"");
}

}  // namespace
}  // namespace zel::test

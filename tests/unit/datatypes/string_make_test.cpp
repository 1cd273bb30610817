// string! make and to, and the case-folding search helper.
#include "datatypes/string.h"
#include "datatypes/string_make.h"
#include "runtime/unicode_errors.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using StringMakeTest = Values;

// make with an integer spec answers an empty string!, and a negative integer raises out_of_range.
TEST_F(StringMakeTest, MakeGivesEmptyValuesOfTheTargetType) {
  const Cell made = call({type_value(TYPE_STRING), integer(10)}, [] { actions::make_star(); });
  EXPECT_EQ(type_of(&made), TYPE_STRING);
  EXPECT_EQ(text(made), "");
  // The other string types share the function and keep their own type.
  Cell file_proto = type_value(TYPE_FILE);
  Cell zero = integer(0);
  // Calling string::make with a file! prototype and TYPE_FILE answers a file!, not a string!.
  EXPECT_EQ(type_of(string::make(&file_proto, &zero, TYPE_FILE)), TYPE_FILE);
  EXPECT_TRUE(raises(
      [] {
        call({type_value(TYPE_STRING), integer(-1)}, [] { actions::make_star(); });
      },
      ErrorCategory::script, script_error::out_of_range));
}

TEST_F(StringMakeTest, ToFormsOrCopies) {
  const Cell proto = type_value(TYPE_STRING);
  const Cell b = *blk({integer(1), *str("b c"), character('d')});
  // Each block value is formed and joined with no separator: 1, "b c" and #"d" give "1b cd".
  EXPECT_EQ(text(call({proto, b}, [] { actions::to_star(); })), "1b cd");
  EXPECT_EQ(text(call({proto, integer(-5)}, [] { actions::to_star(); })), "-5");
  Cell original = *str("\xE4\xB8\xAD!");
  original.data1 = 1;
  // to copies from the current index into a separate buffer: data2 differs and only the "!" after
  // the head at 1 remains.
  const Cell copy = call({proto, original}, [] { actions::to_star(); });
  EXPECT_NE(copy.data2, original.data2);
  EXPECT_EQ(text(copy), "!");
  EXPECT_TRUE(raises([] { call({type_value(TYPE_STRING), none()}, [] { actions::to_star(); }); },
                     ErrorCategory::script, script_error::bad_to_arg));
}

TEST_F(StringMakeTest, ToDecodesBinaries) {
  const Cell proto = type_value(TYPE_STRING);
  Cell good = *str("x");  // a unit-1 buffer, refilled with UTF-8 bytes
  const u8 bytes[] = {0xC3, 0xA9, 'a'};
  // The bytes go straight into the arena at the series offset, and the tail is set three bytes
  // past it before the header is retagged as binary!.
  SeriesBuffer* s = memory::series_of(good.data2);
  for (int i = 0; i < 3; ++i) arena::at(s->offset)[i] = bytes[i];
  s->tail = s->offset + 3;
  good.header = TYPE_BINARY;
  // Valid UTF-8 bytes decode to text.
  EXPECT_EQ(text(call({proto, good}, [] { actions::to_star(); })), "\xC3\xA9" "a");
  Cell bad = good;
  bad.data1 = 1;  // from the continuation byte A9h
  EXPECT_TRUE(raises(
      [&] {
        call({proto, bad}, [] { actions::to_star(); });
      },
      ErrorCategory::access, access_error::invalid_utf8));
}

// The third argument is the step and a true fourth makes the match case-sensitive: with step 2
// only "a", "b" and "c" are visited, so "x" is never found, while "B" matches "b" only when case
// is folded.
TEST_F(StringMakeTest, FindCharSkipFoldsCase) {
  Cell* s = str("aXbxc");
  EXPECT_TRUE(string::find_char_skip(s, 'x', 1, false));
  EXPECT_FALSE(string::find_char_skip(s, 'x', 2, true));
  EXPECT_TRUE(string::find_char_skip(s, 'B', 2, false));
  EXPECT_FALSE(string::find_char_skip(s, 'B', 2, true));
}

}  // namespace
}  // namespace zel::test

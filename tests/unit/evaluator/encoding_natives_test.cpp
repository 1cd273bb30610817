// dehex, enhex, debase and enbase through the interpreter: the percent sets by text type, the
// four bases both ways, and the failures (invalid text gives none, an unknown base an error).
#include "host_natives_fixture.h"

namespace zel::test {
namespace {

using Encoding = HostNatives;

// For a string, enhex escapes the space and the slash as uppercase %XX but leaves ~ alone. For a
// file!, / and : stay unescaped. Either way the answer is a string!. Each byte of a multibyte
// character is escaped on its own.
TEST_F(Encoding, EnhexEscapesByTextTypeAndAlwaysAnswersAString) {
  const Cell spaced = run({w("enhex"), s("a b~")});
  EXPECT_EQ(type_of(&spaced), TYPE_STRING);
  EXPECT_EQ(text(spaced), "a%20b~");
  EXPECT_EQ(text(run({w("enhex"), s("a/b")})), "a%2Fb");
  const Cell file = run({w("enhex"), typed("a/b:c", TYPE_FILE)});
  EXPECT_EQ(type_of(&file), TYPE_STRING);
  EXPECT_EQ(text(file), "a/b:c");
  EXPECT_EQ(text(run({w("enhex"), s("\xC3\xA9\xE2\x82\xAC")})), "%C3%A9%E2%82%AC");
}

// dehex of a url! answers a string! in which each %XX becomes that byte.
TEST_F(Encoding, DehexDecodesIntoAStringAndRoundTrips) {
  const Cell u = run({w("dehex"), typed("a%20b%C3%A9", TYPE_URL)});
  EXPECT_EQ(type_of(&u), TYPE_STRING);
  EXPECT_EQ(text(u), "a b\xC3\xA9");
  const std::string original = "x = 1 & y/\xE2\x82\xAC?";
  // dehex is given the result of enhex, so the round trip must give back the original text byte
  // for byte.
  const Cell back = run({w("dehex"), w("enhex"), s(original)});
  EXPECT_EQ(text(back), original);
}

// For each base, enbase/base of the binary abc must give the listed text. debase/base of that text
// must give abc back as a binary!.
TEST_F(Encoding, EnbaseAndDebaseInEachBase) {
  struct Case {
    i32 base;
    const char* text;
  };
  const Case cases[] = {{64, "YWJj"}, {16, "616263"}, {2, "011000010110001001100011"},
                        {58, "ZiCa"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    const Cell encoded = run({path({w("enbase"), w("base")}), bin("abc"), i(c.base)});
    ASSERT_EQ(type_of(&encoded), TYPE_STRING);
    EXPECT_EQ(text(encoded), c.text);
    const Cell decoded = run({path({w("debase"), w("base")}), s(c.text), i(c.base)});
    ASSERT_EQ(type_of(&decoded), TYPE_BINARY);
    EXPECT_EQ(bytes(decoded), "abc");
  }
  // Without /base, both directions use base 64, as the match with the base-64 case shows.
  EXPECT_EQ(text(run({w("enbase"), s("abc")})), "YWJj");  // a string goes as UTF-8
  EXPECT_EQ(text(run({w("enbase"), s("\xC3\xA9")})), "w6k=");
  EXPECT_EQ(bytes(run({w("debase"), s("YWJj")})), "abc");
}

// Empty text decodes to an empty binary, not none. @ is no base-64 digit, and 0102 has digits
// outside 0 and 1 for base 2, so both give none.
TEST_F(Encoding, DebaseOfInvalidTextIsNoneAndOfEmptyTextAnEmptyBinary) {
  const Cell empty = run({w("debase"), s("")});
  ASSERT_EQ(type_of(&empty), TYPE_BINARY);
  EXPECT_EQ(bytes(empty), "");
  EXPECT_EQ(type(run({w("debase"), s("YW@j")})), TYPE_NONE);
  EXPECT_EQ(type(run({path({w("debase"), w("base")}), s("0102"), i(2)})),
            TYPE_NONE);
  // wide characters reach the decoder as their units and are refused
  EXPECT_EQ(type(run({w("debase"), s("YW\xC4\x80j")})), TYPE_NONE);
}

// Bases 10 and 8 raise invalid_arg in both directions. debase refuses a binary and enhex an
// integer, with expect_arg.
TEST_F(Encoding, UnsupportedBasesAndWrongTypesRaise) {
  EXPECT_TRUE(raises([] { run({path({w("debase"), w("base")}), s("12"), i(10)}); },
                     ErrorCategory::script, script_error::invalid_arg));
  EXPECT_TRUE(raises([] { run({path({w("enbase"), w("base")}), s("12"), i(8)}); },
                     ErrorCategory::script, script_error::invalid_arg));
  EXPECT_TRUE(raises([] { run({w("debase"), bin("YWJj")}); }, ErrorCategory::script,
                     script_error::expect_arg));
  EXPECT_TRUE(raises([] { run({w("enhex"), i(1)}); }, ErrorCategory::script,
                     script_error::expect_arg));
}

}  // namespace
}  // namespace zel::test

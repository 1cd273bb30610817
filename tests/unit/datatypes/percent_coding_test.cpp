// Percent coding against Python's quote and unquote, and the decoder's handling of escapes
// that do not form whole UTF-8 sequences.
#include "datatypes/percent_coding.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "text_units.h"

namespace zel::url {
namespace {

using test::bytes_of;

// Turns a field of hex pairs into bytes. "-" stands for an empty field, and a trailing odd digit
// is ignored.
Bytes from_hex(const std::string& hex) {
  Bytes out;
  if (hex == "-") return out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<u8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// Code points are hex numbers separated by dots, and "-" again means none.
std::u32string from_code_points(const std::string& field) {
  std::u32string out;
  if (field == "-") return out;
  std::istringstream points(field);
  std::string hex;
  while (std::getline(points, hex, '.')) out.push_back(std::stoul(hex, nullptr, 16));
  return out;
}

TEST(PercentCoding, AgreesWithPythonQuoteAndUnquote) {
  std::ifstream in(ZEL_SOURCE_DIR "/tests/data/percent_reference.txt");
  ASSERT_TRUE(in) << "reference data missing";
  std::string line;
  int encoded = 0;
  int decoded = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    // E lines check encoding, with set C meaning component and any other letter meaning url. D
    // lines check decoding, and lines of other kinds are skipped.
    if (kind == "E") {
      std::string set, utf8, text;
      fields >> set >> utf8 >> text;
      const PercentSet mode = set == "C" ? PercentSet::component : PercentSet::url;
      EXPECT_EQ(encode(from_hex(utf8), mode), text == "-" ? "" : text) << line;
      ++encoded;
    } else if (kind == "D") {
      std::string utf8, points;
      fields >> utf8 >> points;
      EXPECT_EQ(decode(from_hex(utf8)), from_code_points(points)) << line;
      ++decoded;
    }
  }
  // The counts make sure the reference file was actually read, so an empty or cut-off file cannot
  // pass.
  EXPECT_GT(encoded, 400);
  EXPECT_GT(decoded, 200);
}

TEST(PercentCoding, SetsDifferOnlyInUrlPunctuation) {
  // Checks all 256 byte values. The component set keeps ASCII letters, digits and -._~ as one
  // character and escapes everything else to three. The url set also keeps !#$&'()*+,/:=?@
  // unescaped.
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<u8>(b);
    const auto in = [b](std::string_view set) { return set.find(char(b)) != set.npos; };
    // isalnum is only asked about bytes below 0x80, so every byte from 0x80 up counts as escaped
    // whatever the locale.
    const bool alnum = b < 0x80 && std::isalnum(b) != 0;
    const bool unreserved = alnum || in("-._~");
    const bool url = unreserved || in("!#$&'()*+,/:=?@");
    EXPECT_EQ(encode_char(PercentSet::component, byte).length, unreserved ? 1 : 3) << b;
    EXPECT_EQ(encode_char(PercentSet::url, byte).length, url ? 1 : 3) << b;
  }
  // Escapes are written with uppercase hex digits.
  EXPECT_EQ(encode_char(PercentSet::url, 0xE9).text(), "%E9");
  EXPECT_EQ(encode_char(PercentSet::component, '/').text(), "%2F");
  EXPECT_EQ(encode_char(PercentSet::url, '/').text(), "/");
}

TEST(PercentCoding, EscapeNeedsAPercentAndTwoHexDigits) {
  // Lowercase digits are accepted. Too few digits, a non-hex digit, a missing percent or a byte
  // above ASCII all yield nothing.
  EXPECT_EQ(decode_escape(bytes_of("%4a")), 0x4A);
  EXPECT_EQ(decode_escape(bytes_of("%4")), std::nullopt);
  EXPECT_EQ(decode_escape(bytes_of("%4g")), std::nullopt);
  EXPECT_EQ(decode_escape(bytes_of("x41")), std::nullopt);
  EXPECT_EQ(decode_escape(Bytes{'%', '4', 0xB1}), std::nullopt);
}

struct DecodeCase {
  const char* text;
  std::u32string expected;
};

// Escapes that do not form whole UTF-8 sequences: some keep their written text, some become
// U+FFFE, and raw bytes that are not UTF-8 become U+FFFE each.
const DecodeCase kIrregular[] = {
    {"%80", U"\u0080"},                 // a continuation byte alone is its own code point
    {"%E9", U"%E9"},                    // a lead byte without its escapes stays as written
    {"%C3%A9", U"\u00E9"},
    {"%C3A9", U"%C3A9"},
    {"%E2%82", U"%E2\u0082"},           // cut short by the end: the lead stays, then %82
    {"%C3%41", U"\uFFFE"},              // escapes that are not a sequence
    {"%C0%80", std::u32string(1, char32_t{0})},              // overlong forms pass
    {"%ED%A0%80", std::u32string(1, char32_t{0xD800})},
    {"%ED%B0%80", U"\uFFFE"},
    {"%F4%90%80%80", U"\uFFFE"},        // above 10FFFFh
    {"%F8%80%80%80x", U"\uFFFEx"},
    {"%F0%9F%98%80", U"\U0001F600"},
    {"a%", U"a%"},
    {"\x80" "a", U"\uFFFEa"},           // raw bytes that are not UTF-8
    {"\xC3", U"\uFFFE"},
    {"\xE2\x82" "a", U"\uFFFE\uFFFEa"},
};

TEST(PercentCoding, DecodingOfIrregularEscapes) {
  for (const DecodeCase& c : kIrregular) {
    // The input text is printed with any failure.
    EXPECT_EQ(decode(bytes_of(c.text)), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace zel::url

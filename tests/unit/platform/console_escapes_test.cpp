// The attribute arithmetic and the sequence parser, without a terminal.
#include "platform/console_escapes.h"
#include "platform/console_escapes_probe.h"

#include <gtest/gtest.h>

#include <string>

namespace zel {
namespace {

class ConsoleEscapes : public ::testing::Test {
 protected:
  // The probe's attribute state is shared by every call, so it is reset on both sides of each
  // test.
  void SetUp() override { platform::probe::console_attributes() = {}; }
  void TearDown() override { platform::probe::console_attributes() = {}; }
};

TEST_F(ConsoleEscapes, SgrAttributeArithmetic) {
  struct Case {
    i32 attribute, code, result;
  };
  // Traced cases: code 7 swaps the two nibbles (0x1E to 0xE1), 4 sets bit 15 (0x12 to 0x8012), 31
  // replaces the low three bits with 4 and keeps bit 3 (0x3F to 0x3C).
  const Case cases[] = {
      {0x1E, 0, 0x07},    {0x12, 1, 0x9A},    {0x12, 4, 0x8012}, {0x1E, 7, 0xE1},
      {0x3F, 31, 0x3C},   {0x38, 34, 0x39},   {0x0F, 39, 0x0F},  {0x07, 39, 0x0F},
      {0x9E, 41, 0xCE},   {0x07, 46, 0x37},   {0x07, 49, 0x87},  {0x07, 38, 38},
      {0x8007, 7, 0x70},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::sgr_attribute(c.attribute, c.code), c.result)
        << c.attribute << " " << c.code;
  }
  platform::probe::console_attributes().current = 0x1E;
  EXPECT_EQ(platform::sgr_attribute(-1, 32), 0x1A) << "-1 stands for the current attribute";
}

// The UTF-16 text is passed as bytes with a unit size of 2, so consumed counts bytes: ESC [ 3 1 m
// is five units, 10 bytes.
std::string translate(const std::u16string& text, std::size_t& consumed) {
  platform::VtOut out;
  consumed = platform::ansi_sequence(reinterpret_cast<const u8*>(text.data()), text.size() * 2, 2, out);
  return std::string(out.data, out.size);
}

TEST_F(ConsoleEscapes, WideUnitsAndConsumedLength) {
  std::size_t consumed = 0;
  EXPECT_EQ(translate(u"\x1b[31mrest", consumed), "\x1b[0;31m");
  EXPECT_EQ(consumed, 10u);
  EXPECT_EQ(platform::probe::console_attributes().current, 0x04);

  EXPECT_EQ(translate(u"\x1b[3\u0133m", consumed), "") << "a unit above ASCII ends the sequence";
  EXPECT_EQ(consumed, 8u);

  EXPECT_EQ(translate(u"\x1bX", consumed), "");
  EXPECT_EQ(consumed, 0u);

  // 99999999 mod 65535 is 59124; row and column come out swapped and each one higher, as 5;10
  // becomes 11;6 in the output tests.
  EXPECT_EQ(translate(u"\x1b[99999999;1H", consumed), "\x1b[2;59125H")
      << "parameters wrap modulo 65535";
}

TEST_F(ConsoleEscapes, AttributeOfThePairIsSetOnce) {
  std::size_t consumed = 0;
  EXPECT_EQ(translate(u"\x1b[1;31;m", consumed), "") << "no final m after a parameter: nothing set";
  EXPECT_EQ(platform::probe::console_attributes().current, 0x07);
  // From 0x07, 44 puts 1 in the high nibble and 4 adds bit 15, giving 0x8017.
  EXPECT_EQ(translate(u"\x1b[44;4m", consumed), "\x1b[0;44;4m");
  EXPECT_EQ(platform::probe::console_attributes().current, 0x8017);
}

}  // namespace
}  // namespace zel

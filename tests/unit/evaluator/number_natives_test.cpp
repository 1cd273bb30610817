// The numeric natives on cells their specs keep out of the language: an integer whose unused
// upper word holds a NaN's bits, and a string, which no sign test accepts from Zel code. (The
// natives' answers on values Zel can give them are in tests/zel/eval/natives-test.zel.)
#include "value_natives_fixture.h"

namespace zel::test {
namespace {

using Numbers = ValueNatives;

TEST_F(Numbers, NativesReadTheTypeNotTheBitsOfOtherCells) {
  struct Case {
    const char* fn;
    Cell value;
    const char* result;
  } cases[] = {
      {"NaN?", Cell{TYPE_INTEGER, 0xFFFFFFFF, 0, 0x7FF80000u}, "false"},
      {"zero?", *str(""), "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(code({w(c.fn), c.value})), c.result) << c.fn;
}

}  // namespace
}  // namespace zel::test

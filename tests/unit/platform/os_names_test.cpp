// Escaping of OS names that are not UTF-8, and the way back.
#include "platform/os_names.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(OsNames, EscapesInvalidBytesReversibly) {
  struct Case {
    std::string os;
    std::string name;
  } cases[] = {
      {"plain/ascii.txt", "plain/ascii.txt"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xFF", "\xED\xAF\xBF"},
      {"\x80x", "\xED\xAE\x80x"},
      {"\xC0\x80", "\xED\xAF\x80\xED\xAE\x80"},                                  // overlong
      {"\xED\xA0\x80", "\xED\xAF\xAD\xED\xAE\xA0\xED\xAE\x80"},                  // a surrogate
      {"\xE2\x82", "\xED\xAF\xA2\xED\xAE\x82"},                                  // cut short
      {"\xF4\x90\x80\x80", "\xED\xAF\xB4\xED\xAE\x90\xED\xAE\x80\xED\xAE\x80"},  // above 10FFFFh
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::name_from_os(c.os), c.name);
    EXPECT_EQ(platform::os_from_name(c.name), c.os);
  }
  EXPECT_FALSE(platform::os_from_name(std::string("a\0b", 3)).has_value());
}

}  // namespace
}  // namespace zel

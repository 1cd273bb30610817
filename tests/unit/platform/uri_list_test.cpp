// The text/uri-list form of file lists that the clipboard exchanges with other programs.
#include "platform/uri_list.h"

#include <gtest/gtest.h>

namespace zel::platform {
namespace {

// Space becomes %20, a literal percent becomes %25, and each byte of a multibyte sequence gets its
// own uppercase %XX. Every URI ends in CRLF.
TEST(UriList, EncodesEveryByteOutsideTheUnreservedSet) {
  EXPECT_EQ(to_uri_list({"/tmp/a b.txt", "/x/%\xC3\xA9"}),
            "file:///tmp/a%20b.txt\r\nfile:///x/%25%C3%A9\r\n");
}

// Lowercase escapes and localhost hosts are accepted, and a last line without a newline still
// counts. Comments, blank lines, other schemes, other hosts, short or non-hex escapes, an escaped
// NUL and a URI with no slash after the host are dropped.
TEST(UriList, ReadsLocalFileUris) {
  const struct {
    const char* list;
    std::vector<std::string> paths;
  } cases[] = {
      {"file:///tmp/a%20b.txt\r\nfile:///x/%25%c3%a9\r\n", {"/tmp/a b.txt", "/x/%\xC3\xA9"}},
      {"# comment\nfile://localhost/etc/hosts\n\n", {"/etc/hosts"}},
      {"http://host/x\nfile://other/y\nfile:///z", {"/z"}},
      {"file:///bad%2\nfile:///bad%zz\nfile:///nul%00x\nfile:///ok", {"/ok"}},
      {"file://no-slash", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(from_uri_list(c.list), c.paths) << c.list;
}

// Control bytes, 0xFF and URI delimiters must all come back unchanged.
TEST(UriList, RoundTripsAnyPath) {
  const std::vector<std::string> paths{"/a/b c/#?&=", "/\x01\xFF", "/plain-._~"};
  EXPECT_EQ(from_uri_list(to_uri_list(paths)), paths);
}

}  // namespace
}  // namespace zel::platform

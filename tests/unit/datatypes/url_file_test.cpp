// url! and file! values: percent-encoded molds and percent coding of string values against the
// reference made with Python's urllib.parse, URLs from blocks, path steps, file molds, POSIX
// local paths and the reversible decoding of OS names.
#include <fstream>
#include <sstream>

#include "datatypes/file.h"
#include "datatypes/url.h"
#include "series_builders.h"

namespace zel::test {
namespace {

using UrlFileTest = Values;

// Each pair of hex digits becomes one byte, and "-" marks an empty field. A trailing odd digit is
// dropped because the loop needs i + 1 < size.
std::string from_hex(const std::string& hex) {
  std::string out;
  if (hex == "-") return out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

// The bytes are accepted only when the OS-path round trip gives them back unchanged, re-encoding
// the loaded text gives the same byte count, and there is no NUL byte. The empty string is always
// accepted. The pop drops the file value that from_os_path left on the stack.
bool valid_utf8(const std::string& s) {
  Cell* loaded = file::from_os_path(s);
  const bool valid = file::to_os_path(loaded) == s && text(*loaded).size() == s.size() &&
                     s.find('\0') == std::string::npos;
  stack::pop(1);
  return valid || s.empty();
}

// Only the type bits of the loaded string are rewritten, so the url! keeps the characters exactly
// as string::load stored them.
Cell url_of(const std::string& utf8) { return as_type(*str(utf8), TYPE_URL); }

TEST_F(UrlFileTest, MoldAndEncodeAgreeWithPythonQuote) {
  std::ifstream in(ZEL_SOURCE_DIR "/tests/data/percent_reference.txt");
  ASSERT_TRUE(in);
  std::string line;
  int checked = 0;
  // Only reference lines of kind "E" are used. Each carries a set name, the input as hex, and the
  // expected percent-encoded text.
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind, set, hex, expected;
    fields >> kind;
    if (kind != "E") continue;
    fields >> set >> hex >> expected;
    const std::string utf8 = from_hex(hex);
    // "-" in the file stands for an empty expected result.
    if (expected == "-") expected.clear();
    // An input that fails valid_utf8 is skipped without counting toward checked.
    if (!valid_utf8(utf8)) continue;
    const Cell u = url_of(utf8);
    // Mold is compared only for set "U". encode is compared for every set, with set "C" passing
    // 254 as the last argument and any other set passing 255.
    if (set == "U") {
      EXPECT_EQ(mold(u), expected) << line;
    }
    Cell* out = str("");
    Cell source = u;
    url::encode(&source, out, set == "C" ? 254 : 255);
    EXPECT_EQ(text(*out), expected) << line;
    ++checked;
  }
  // Skipped lines leave no trace, so this floor catches a missing or mostly unusable reference
  // file.
  EXPECT_GT(checked, 300);
}

TEST_F(UrlFileTest, DecodeAgreesWithPythonUnquote) {
  std::ifstream in(ZEL_SOURCE_DIR "/tests/data/percent_reference.txt");
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind, hex, points;
    fields >> kind;
    // Lines of kind "D" carry the input as hex and the expected code points as hex numbers joined
    // by '.'. The expected text is built by UTF-8 encoding each code point in turn.
    if (kind != "D") continue;
    fields >> hex >> points;
    const std::string utf8 = from_hex(hex);
    if (!valid_utf8(utf8)) continue;
    std::string expected;
    std::istringstream cps(points == "-" ? "" : points);
    std::string cp;
    while (std::getline(cps, cp, '.')) append_utf8(expected, std::stoul(cp, nullptr, 16));
    Cell* source = str(utf8);
    Cell* out = str("");
    url::decode(source, out);
    EXPECT_EQ(text(*out), expected) << line;
    ++checked;
  }
  EXPECT_GT(checked, 100);
  Cell* out = str("");
  // A '%' with no hex digits after it is kept literally, while the complete escapes before it are
  // decoded.
  url::decode(str("%41%42%"), out);
  EXPECT_EQ(text(*out), "AB%");
}

// to url! reads the block as scheme, host, an optional integer port placed after a colon, and then
// path segments joined with '/'. An empty block cannot supply a scheme and host, so it raises
// bad-to-arg.
TEST_F(UrlFileTest, UrlsFromBlocks) {
  struct Case {
    Cell spec;
    const char* expected;
  } cases[] = {
      {*blk({*str("http"), *str("host"), integer(8080), *str("a"), *str("b")}),
       "http://host:8080/a/b"},
      {*blk({*str("http"), *str("host")}), "http://host"},
      {*blk({*str("http"), *str("example"), integer(8080)}), "http://example:8080"},
      {*blk({*str("ftp"), *str("h"), *str("x")}), "ftp://h/x"},
  };
  for (Case& c : cases) {
    const Cell r = call({type_value(TYPE_URL), c.spec}, [] { actions::to_star(); });
    EXPECT_EQ(type_of(&r), static_cast<u32>(TYPE_URL));
    EXPECT_EQ(text(r), c.expected);
  }
  EXPECT_TRUE(raises([] { call({type_value(TYPE_URL), *blk({})}, [] { actions::to_star(); }); },
                     ErrorCategory::script, script_error::bad_to_arg));
}

// Whether or not the base ends with '/' and the step begins with one, the result has exactly one
// slash between them.
TEST_F(UrlFileTest, PathStepsAddOneSlash) {
  struct Case {
    const char* base;
    const char* step;
    const char* expected;
  } cases[] = {{"http://h/", "b", "http://h/b"},
               {"http://h", "b", "http://h/b"},
               {"http://h/", "/b", "http://h/b"},
               {"http://h", "/b", "http://h/b"}};
  for (const Case& c : cases) {
    Cell u = url_of(c.base);
    Cell step = *str(c.step);
    const Cell r = *actions::eval_path(&u, &step, nullptr, EvalPathArgs{.index = 0, .get = true});
    EXPECT_EQ(type_of(&r), static_cast<u32>(TYPE_URL));
    EXPECT_EQ(text(r), c.expected);
    // A get-path answers a new url and leaves the base value unchanged.
    EXPECT_EQ(text(u), c.base);
  }
  Cell f = as_type(*str("dir"), TYPE_FILE);
  Cell name = *str("a.txt");
  EXPECT_EQ(mold(*actions::eval_path(&f, &name, nullptr, EvalPathArgs{.index = 0, .get = true})),
            "%dir/a.txt");
  Cell u = url_of("http://h");
  Cell v = integer(1);
  // Passing a value to set (a non-null third argument, with get left false) on a url! path raises
  // bad-path-set.
  EXPECT_TRUE(raises([&] { actions::eval_path(&u, &name, &v, EvalPathArgs{.index = 0}); },
                     ErrorCategory::script, script_error::bad_path_set));
}

TEST_F(UrlFileTest, FileMolds) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {{"", "%\"\""},
               {"a/b.txt", "%a/b.txt"},
               {"my file", "%\"my file\""},
               {"x;y", "%\"x;y\""},
               {"caf\xC3\xA9", "%caf\xC3\xA9"}};
  for (const Case& c : cases) EXPECT_EQ(mold(as_type(*str(c.path), TYPE_FILE)), c.expected);
}

TEST_F(UrlFileTest, LocalPathsArePosix) {
  Cell* out = str("");
  Cell absolute = as_type(*str("/srv/share/f"), TYPE_FILE);
  // With true as the last argument, an absolute path is returned as it is.
  file::to_local(&absolute, out, true);
  EXPECT_EQ(text(*out), "/srv/share/f");
  Cell* dir = file::get_current_dir();
  const std::string current = text(*dir);
  // The current directory ends with '/', so the relative path is expected as plain concatenation
  // with no separator added.
  EXPECT_EQ(current.back(), '/');
  Cell* full = str("");
  Cell relative = as_type(*str("a/b"), TYPE_FILE);
  file::to_local(&relative, full, true);
  EXPECT_EQ(text(*full), current + "a/b");
  // The explicit length keeps all 13 bytes, including the invalid UTF-8 ones. The check that
  // follows requires the decoded file to give back exactly these bytes.
  const std::string odd("dir/\xFF\xC3(name\xC3\xA9", 13);
  Cell* decoded = file::from_os_path(odd);
  EXPECT_EQ(type_of(decoded), static_cast<u32>(TYPE_FILE));
  EXPECT_EQ(string::char_at(decoded, 4), 0xDBFFu);
  EXPECT_EQ(file::to_os_path(decoded), odd);
  // A file name with an embedded NUL cannot become an OS path, so to_os_path answers an empty
  // optional instead of cutting the name short.
  Cell with_nul = as_type(*str(std::string("a\0b", 3)), TYPE_FILE);
  EXPECT_FALSE(file::to_os_path(&with_nul).has_value());
}

TEST_F(UrlFileTest, EmptySlots) {
  Cell f = as_type(*str("b a"), TYPE_FILE);
  // sort and trim are not accepted for file! and raise expect-arg, while find still works on url!.
  EXPECT_TRUE(raises([&] { call({f}, [] { actions::sort_star(kNo, kNo, kNo, kNo, kNo, kNo, kNo); }); },
                     ErrorCategory::script, script_error::expect_arg));
  EXPECT_TRUE(raises([&] { call({f}, [] { actions::trim_star(kNo, kNo, kNo, kNo, kNo, kNo); }); },
                     ErrorCategory::script, script_error::expect_arg));
  Cell u = url_of("http://h/?q");
  // find answers the url at the match position, and text reads from that position to the end,
  // giving "?q".
  EXPECT_EQ(text(call({u, *str("?")}, [] {
              actions::find_star(kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo);
            })), "?q");
}

}  // namespace
}  // namespace zel::test

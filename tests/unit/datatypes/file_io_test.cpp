// The I/O actions of file! over a fresh temporary folder: write then read as text, lines and
// binary, /part and /seek, /append, directory listings, delete, rename and the access errors.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "datatypes/date.h"
#include "datatypes/file.h"
#include "series_builders.h"

namespace zel::test {
namespace {

// Each test gets its own empty folder made under /tmp. root_ keeps a trailing slash so that a bare
// file name can be appended to it, and path("") then names the folder itself.
class FileIoTest : public Values {
 protected:
  // mkdtemp replaces the XXXXXX in the string's own buffer, so pattern holds the created folder's
  // name afterwards. ASSERT_NE ends the test before root_ is set if the folder could not be made.
  void SetUp() override {
    Values::SetUp();
    std::string pattern = "/tmp/zel-file-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern + "/";
  }
  // rmdir only removes empty folders. So the files the tests write (a, b and c .txt) and the sub
  // folder are removed before the root. Removing a name that was never created just fails quietly.
  void TearDown() override {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) std::remove((root_ + name).c_str());
    rmdir((root_ + "sub").c_str());
    rmdir(root_.c_str());
    Values::TearDown();
  }
  // Builds a file! value by retyping a string cell that holds the full path.
  Cell path(const std::string& name) const { return as_type(*str(root_ + name), TYPE_FILE); }
  // Reads the file's raw bytes with stdio in binary mode, apart from the file! actions, so no
  // line-ending conversion applies. A file that cannot be opened reads as an empty string.
  std::string bytes(const std::string& name) const {
    std::string out;
    std::FILE* f = std::fopen((root_ + name).c_str(), "rb");
    if (f == nullptr) return out;
    char chunk[256];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) out.append(chunk, n);
    std::fclose(f);
    return out;
  }
  std::string root_;
};

// Passes 1 in the slots that the lines and append flags take and kNo in every other refinement
// slot.
Cell write(Cell target, Cell data, bool append = false, bool lines = false) {
  return call({target, data}, [&] {
    actions::write_star(kNo, lines ? 1 : kNo, kNo, append ? 1 : kNo, kNo, kNo, kNo, kNo);
  });
}

TEST_F(FileIoTest, WriteThenRead) {
  write(path("a.txt"), *str("caf\xC3\xA9\r\nline 2\n"));
  EXPECT_EQ(bytes("a.txt"), "caf\xC3\xA9\r\nline 2\n");
  // A plain read returns text, with CRLF turned into LF. The bytes on disk still hold the CR, as
  // the previous check shows.
  EXPECT_EQ(text(call({path("a.txt")}, [] { actions::read_star(kNo, kNo, kNo, kNo, kNo, kNo); })),
            "caf\xC3\xA9\nline 2\n");
  EXPECT_EQ(mold(call({path("a.txt")}, [] { actions::read_star(kNo, kNo, kNo, 1, kNo, kNo); })),
            "[\"caf\xC3\xA9\" \"line 2\"]");
  // The integers give the /part length and the /seek offset. The result is the 3 bytes after
  // skipping 1: "af" plus the first byte of the two-byte é, which is fine because the result is
  // binary!.
  const Cell part = call({path("a.txt"), integer(3), integer(1)},
                         [] { actions::read_star(1, 2, 1, kNo, kNo, kNo); });
  EXPECT_EQ(type_of(&part), static_cast<u32>(TYPE_BINARY));
  const SeriesBuffer* b = memory::series_of(part.data2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(arena::at(b->offset)), b->tail - b->offset),
            "af\xC3");
  // An appended integer is written as its text "42" with no line break before or after it.
  write(path("a.txt"), integer(42), true);
  EXPECT_EQ(bytes("a.txt"), "caf\xC3\xA9\r\nline 2\n42");
  // With the lines flag, each value of the block is formed, not molded, and followed by LF, so the
  // string "x" is written without quotes.
  write(path("b.txt"), *build("1 \"x\""), false, true);
  EXPECT_EQ(bytes("b.txt"), "1\nx\n");
}

TEST_F(FileIoTest, DirectoriesDeleteAndRename) {
  write(path("a.txt"), *str("x"));
  const Cell listing = call({path("")}, [] { actions::read_star(kNo, kNo, kNo, kNo, kNo, kNo); });
  // Reading the folder path gives a block of file! names relative to that folder.
  EXPECT_EQ(mold(listing), "[%a.txt]");
  EXPECT_EQ(mold(call({path("a.txt"), path("c.txt")}, [] { actions::rename_star(); })), "true");
  EXPECT_EQ(bytes("c.txt"), "x");
  // query of an existing file gives a date!, and query of a missing file gives none rather than an
  // error.
  const Cell when = call({path("c.txt")}, [] { actions::query_star(); });
  ASSERT_EQ(type_of(&when), static_cast<u32>(TYPE_DATE));
  EXPECT_GE(date::year_of(when.data1), 2024);
  EXPECT_EQ(mold(call({path("none.txt")}, [] { actions::query_star(); })), "none");
  EXPECT_EQ(mold(call({path("c.txt")}, [] { actions::delete_star(); })), "true");
  // A second delete of the same name reports false instead of raising.
  EXPECT_EQ(mold(call({path("c.txt")}, [] { actions::delete_star(); })), "false");
}

TEST_F(FileIoTest, Errors) {
  EXPECT_TRUE(raises(
      [&] { call({path("none.txt")}, [] { actions::read_star(kNo, kNo, kNo, kNo, kNo, kNo); }); },
      ErrorCategory::access, access_error::cannot_open));
  // Asking for the read result as another type (the last refinement slot) is refused with
  // not_done.
  EXPECT_TRUE(raises([&] { call({path("a.txt"), type_value(TYPE_STRING)}, [] {
                       actions::read_star(kNo, kNo, kNo, kNo, kNo, 1); }); },
                     ErrorCategory::internal, internal_error::not_done));
  EXPECT_TRUE(raises([&] { call({path("a.txt"), *str("x"), *build("")}, [] {
                       actions::write_star(kNo, kNo, kNo, kNo, kNo, kNo, 2, kNo); }); },
                     ErrorCategory::internal, internal_error::not_done));
  // Writing into folders that do not exist fails to open; the missing parents are not created.
  EXPECT_TRUE(raises([&] { write(path("sub/x/y.txt"), *str("x")); }, ErrorCategory::access,
                     access_error::cannot_open));
}

}  // namespace
}  // namespace zel::test

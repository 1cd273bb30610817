// Directory listing, the directory test on text, rename that never replaces, delete, dates,
// and names that are not UTF-8 going out to the language and back.
#include "services/directories.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file_io.h"
#include "services/file_read.h"
#include "tests/unit/platform/temp_folder.h"

namespace zel {
namespace {

using Names = std::vector<std::string>;

class DirectoriesTest : public testing::TempFolder {};

// dir_q decides from the text alone, with no file lookup. A directory is marked by a trailing
// slash, a bare "." or "..", or a final "/." or "/..". Other dotted names, the empty path and a
// trailing backslash are not directories.
TEST(DirQ, ByText) {
  struct Case {
    const char* path;
    bool dir;
  } cases[] = {{"", false},   {"/", true},    {"a/", true},   {".", true},    {"..", true},
               {"a/.", true}, {"a/..", true}, {"a", false},   {"a.", false},  {"a..", false},
               {".a", false}, {"...", false}, {"a\\", false}, {"x/.b", false}};
  for (const Case& c : cases) EXPECT_EQ(simple_io::dir_q(c.path), c.dir) << c.path;
}

TEST_F(DirectoriesTest, ListingMarksDirectories) {
  put("a.txt", "a");
  put(".hidden", "h");
  ASSERT_TRUE(simple_io::make_dir(at("sub")));
  // A symbolic link to a directory is listed with a slash too, so the listing follows links when
  // it marks entries.
  ASSERT_EQ(symlink("sub", at("link").c_str()), 0);
  const auto names = simple_io::read_dir(root_);
  ASSERT_TRUE(names.has_value());
  // Names that start with a dot are kept. The entries "." and ".." never appear, which the empty
  // listing of "sub/." also shows.
  EXPECT_EQ(*names, (Names{".hidden", "a.txt", "link/", "sub/"}));
  EXPECT_EQ(simple_io::read_dir(at("sub/.")), Names{});
  // Listing fails both for a path that does not exist and for one that names a plain file.
  EXPECT_FALSE(simple_io::read_dir(at("missing/")).has_value());
  EXPECT_FALSE(simple_io::read_dir(at("a.txt")).has_value());
  // Making a directory that already exists reports failure.
  EXPECT_FALSE(simple_io::make_dir(at("sub")));
  EXPECT_TRUE(simple_io::file_exists_q(at("sub")));
  EXPECT_FALSE(simple_io::file_exists_q(at("nothing")));
}

TEST_F(DirectoriesTest, ListingIsInByteOrderOfTheNames) {
  // The two-byte name whose first byte is 0xC3 sorts after every ASCII name, and upper case sorts
  // before lower case, as plain byte comparison gives. The directory "a" takes its place as "a/",
  // after "B" and "Z" and before "a b".
  for (const char* name : {"b", "\xC3\xA9", "Z", "a-b", "B", "a b"}) put(name, "x");
  ASSERT_TRUE(simple_io::make_dir(at("a")));
  EXPECT_EQ(simple_io::read_dir(root_), (Names{"B", "Z", "a/", "a b", "a-b", "b", "\xC3\xA9"}));
}

TEST_F(DirectoriesTest, RenameNeverReplaces) {
  put("a", "A");
  put("b", "B");
  ASSERT_TRUE(simple_io::make_dir(at("d")));
  // A rename onto an existing file or onto an existing directory fails, and the contents of both
  // sides stay as they were.
  EXPECT_FALSE(simple_io::rename(at("a"), at("b")));
  EXPECT_EQ(get("a"), "A");
  EXPECT_EQ(get("b"), "B");
  EXPECT_FALSE(simple_io::rename(at("a"), at("d")));
  EXPECT_TRUE(simple_io::rename(at("a"), at("c")));
  EXPECT_EQ(get("c"), "A");
  EXPECT_FALSE(simple_io::file_exists_q(at("a")));
  // A directory is renamed through its slash-ended names.
  EXPECT_TRUE(simple_io::rename(at("d/"), at("e/")));
  EXPECT_TRUE(simple_io::file_exists_q(at("e")));
  // A source that does not exist makes the rename fail.
  EXPECT_FALSE(simple_io::rename(at("missing"), at("x")));
}

TEST_F(DirectoriesTest, DeleteFilesAndDirectoriesByText) {
  put("f", "x");
  ASSERT_TRUE(simple_io::make_dir(at("empty")));
  ASSERT_TRUE(simple_io::make_dir(at("full")));
  put("full/g", "y");
  EXPECT_FALSE(simple_io::delete_(at("empty"))) << "a directory named without its final slash";
  EXPECT_TRUE(simple_io::delete_(at("empty/")));
  // A directory that still holds a file is not removed.
  EXPECT_FALSE(simple_io::delete_(at("full/")));
  EXPECT_TRUE(simple_io::delete_(at("f")));
  // Deleting the same file a second time fails.
  EXPECT_FALSE(simple_io::delete_(at("f")));
  EXPECT_FALSE(simple_io::file_exists_q(at("empty")));
}

TEST_F(DirectoriesTest, QueryGivesTheLastWriteInUtc) {
  put("f", "x");
  // Only the modification time is set, because UTIME_OMIT leaves the access time as it is.
  const timespec times[2] = {{0, UTIME_OMIT}, {1614834367, 891234567}};  // 2021-03-04 05:06:07
  ASSERT_EQ(utimensat(AT_FDCWD, at("f").c_str(), times, 0), 0);
  const auto date = simple_io::query(at("f"));
  ASSERT_TRUE(date.has_value());
  const simple_io::FileDate& d = *date;
  // The 891234567 nanoseconds come back as 891000000, so the date keeps milliseconds and drops the
  // rest.
  EXPECT_EQ((std::vector<int>{d.year, d.month, d.day, d.hour, d.minute, d.second, d.nanosecond}),
            (std::vector<int>{2021, 3, 4, 5, 6, 7, 891000000}));
  // The slash-ended name of a plain file gives no date, and neither does a missing path, yet the
  // folder root itself does.
  EXPECT_FALSE(simple_io::query(at("f/")).has_value());
  EXPECT_FALSE(simple_io::query(at("missing")).has_value());
  EXPECT_TRUE(simple_io::query(root_).has_value());
  EXPECT_EQ(simple_io::size_q(at("f")), 1);
}

TEST_F(DirectoriesTest, NamesThatAreNotUtf8RoundTrip) {
  const std::string os_name = "bad\xFF\xFE.txt";
  const int fd = open(at(os_name).c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "content", 7), 7);
  close(fd);
  const auto names = simple_io::read_dir(root_);
  ASSERT_TRUE(names.has_value());
  ASSERT_EQ(names->size(), 1u);
  const std::string name = names->front();
  // Each of the two bytes that are not valid UTF-8 comes back as three bytes, so the 9-byte name
  // on disk is listed as 13 bytes.
  EXPECT_EQ(name, "bad\xED\xAF\xBF\xED\xAF\xBE.txt");
  // The listed name, passed back in, reaches the original file for reading, renaming and deleting.
  // The rename lands on the raw name plus "2".
  const simple_io::ReadResult content = simple_io::read_file(root_ + name, -1, -1);
  EXPECT_EQ(std::string(content.bytes.begin(), content.bytes.end()), "content");
  EXPECT_TRUE(simple_io::rename(root_ + name, root_ + name + "2"));
  EXPECT_EQ(get(os_name + "2"), "content");
  EXPECT_TRUE(simple_io::delete_(root_ + name + "2"));
  EXPECT_EQ(simple_io::read_dir(root_), Names{});
}

}  // namespace
}  // namespace zel

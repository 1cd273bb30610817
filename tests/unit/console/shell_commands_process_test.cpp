// Shell commands at the prompt: listings of a fixture folder fitted to 80 and 120 columns, the
// cut of long names, changing and showing the working directory, and expand.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/unit/zel_process.h"

namespace {

constexpr const char* kBanner = "--== Zel 0.1.0 ==-- \nType HELP for starting information. \n\n";

// One listing row: each name as a tab, the name padded to the width and one space.
std::string row(const std::vector<std::string>& names, std::size_t width) {
  std::string text;
  for (const std::string& name : names)
    text += "\t" + name + std::string(width - name.size(), ' ') + " ";
  return text + "\n";
}

class ShellCommands : public ::testing::Test {
 protected:
  // fix/ holds 7 entries: a name with spaces, names of 18 and 17 characters (the column width
  // at 80 columns), a sub-folder with one file; empty/ is an empty folder beside it.
  ShellCommands() {
    for (const char* folder : {"fix", "fix/sub", "empty"})
      mkdir(folder_.file(folder).c_str(), 0700);
    for (const std::string& name : {std::string("a b"), std::string("c.txt"), std::string("d"),
                                    std::string("e"), x18_, y17_, std::string("sub/inner.txt")})
      folder_.write("fix/" + name, "");
  }

  std::string after_banner(const std::string& input) {
    const zel::test::Outcome r =
        zel::test::run_zel({}, folder_.path(), folder_.write("stdin.txt", input));
    EXPECT_EQ(r.output.rfind(kBanner, 0), 0u) << r.output;
    return r.output.substr(std::string(kBanner).size());
  }

  zel::test::TempFolder folder_;
  const std::string x18_ = std::string(18, 'x');
  const std::string y17_ = std::string(17, 'y');
  const std::string fix_ = folder_.path() + "/fix/";
};

TEST_F(ShellCommands, ListingsFitTheWindow) {
  const std::string x_cut_18 = std::string(14, 'x') + "...";
  const std::string expected =
      // ls of an empty folder prints nothing; at 80 columns rows of 3 names of 18.
      "== %" + fix_ + "\n" + row({"a b", "c.txt", "d"}, 18) + row({"e", "sub/", x_cut_18}, 18) +
      row({y17_}, 18) +
      // ll: one name a row, 66 wide.
      row({"a b"}, 66) + row({"c.txt"}, 66) + row({"d"}, 66) + row({"e"}, 66) + row({"sub/"}, 66) +
      row({x18_}, 66) + row({y17_}, 66) +
      // a sub-folder named by a bare word, and a path.
      row({"inner.txt"}, 18) + row({"inner.txt"}, 18) +
      // At 120 columns rows of 4 names of 17: both long names are cut.
      "== 120x50\n" + row({"a b", "c.txt", "d", "e"}, 17) +
      row({"sub/", std::string(13, 'x') + "...", std::string(13, 'y') + "..."}, 17);
  EXPECT_EQ(after_banner("ls empty\ncd fix\nls\nll\nls sub\nlist-dir %sub/\n"
                         "system/console/size: 120x50\ndir\n"),
            expected);
}

// A narrow window or many columns never give a negative cut: the name width stays at 4.
TEST_F(ShellCommands, NarrowColumnsKeepTheirEllipsis) {
  EXPECT_EQ(after_banner("system/console/size: 20x50 ()\nlist-dir/col %fix/sub/ 40\n"),
            "\t...  \n");
}

TEST_F(ShellCommands, ChangeAndShowTheWorkingDirectory) {
  EXPECT_EQ(after_banner("pwd\ncd fix/sub\npwd\ncd ..\npwd\n"),
            "%" + folder_.path() + "/\n== %" + fix_ + "sub/\n%" + fix_ + "sub/\n== %" + fix_ +
                "\n%" + fix_ + "\n");
  const std::string missing = after_banner("cd nowhere\npwd\n");
  EXPECT_EQ(missing.rfind("*** Access Error: cannot open: %" + folder_.path() + "/nowhere/\n", 0),
            0u)
      << missing;
  EXPECT_NE(missing.find("\n%" + folder_.path() + "/\n"), std::string::npos) << missing;
}

TEST_F(ShellCommands, ExpandPrintsAndReturnsTheExpansion) {
  EXPECT_EQ(after_banner("expand [#if true [a] #if false [b] c]\n"), "[a c]\n== [a c]\n");
}

}  // namespace

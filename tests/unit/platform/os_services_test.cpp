// The environment listing, the rebuilt command line, OS information and the cache directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/cache_dir.h"
#include "platform/command_line.h"
#include "platform/environment.h"
#include "platform/environment_list.h"
#include "platform/os_info.h"
#include "tests/unit/platform/temp_folder.h"

// The process environment block, swapped below for a fake one.
extern char** environ;

namespace zel {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(EnvironmentList, KeepsOrderAndSplitsAtTheFirstInnerEquals) {
  char e1[] = "B=2";
  char e2[] = "=C:=C:\\dir";
  char e3[] = "EMPTY=";
  char e4[] = "A=x=y";
  char e5[] = "NOSEPARATOR";
  char e6[] = "RAW=\xFF";
  // Like environ, the fake list ends with a null pointer.
  char* fake[] = {e1, e2, e3, e4, e5, e6, nullptr};
  char** saved = environ;
  environ = fake;
  const Entries entries = platform::environment();
  // The real environment is put back right after the single listing call, before anything else can
  // read it.
  environ = saved;
  // A leading '=' belongs to the name, so "=C:=C:\dir" splits at its second '='. An entry with no
  // '=' gets an empty value. The byte FF is escaped as name_from_os escapes it.
  EXPECT_EQ(entries, (Entries{{"B", "2"},
                              {"=C:", "C:\\dir"},
                              {"EMPTY", ""},
                              {"A", "x=y"},
                              {"NOSEPARATOR", ""},
                              {"RAW", "\xED\xAF\xBF"}}));
}

TEST(EnvironmentList, SeesVariablesSetByTheProcess) {
  ASSERT_TRUE(platform::set_env("ZEL_LIST_TEST", "listed"));
  const Entries entries = platform::environment();
  // The variable is removed again. The second listing must then lack it, so each call reads the
  // live environment.
  ASSERT_TRUE(platform::set_env("ZEL_LIST_TEST", nullptr));
  EXPECT_NE(
      std::find(entries.begin(), entries.end(), Entries::value_type{"ZEL_LIST_TEST", "listed"}),
      entries.end());
  const Entries after = platform::environment();
  EXPECT_EQ(std::find_if(after.begin(), after.end(),
                         [](const auto& e) { return e.first == "ZEL_LIST_TEST"; }),
            after.end());
}

TEST(CommandLine, QuotesWhatSplittingWouldCut) {
  const char* args[] = {"/usr/bin/zel", "script.zel", "two words", "",
                        "tab\there",    "q\"x",       nullptr};
  // Arguments with a space, a tab or a quote, and empty ones, are wrapped in double quotes; plain
  // ones are not.
  EXPECT_EQ(platform::join_command_line(6, args),
            "/usr/bin/zel script.zel \"two words\" \"\" \"tab\there\" \"q\"x\"");
  // A count of 0 gives an empty string even though args is not empty, so the count, not the null
  // entry, bounds the list.
  EXPECT_EQ(platform::join_command_line(0, args), "");
}

TEST(OsInfo, Distribution) {
  // PRETTY_NAME is preferred over NAME.
  EXPECT_EQ(platform::distribution_name(
                "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
            "Debian GNU/Linux 12 (bookworm)");
  // Without PRETTY_NAME, NAME and VERSION are joined by a space, and the single quotes around
  // VERSION are removed.
  EXPECT_EQ(platform::distribution_name("NAME=Alpine\nVERSION='3.19 \"x\"'\n"),
            "Alpine 3.19 \"x\"");
  // Backslash escapes inside double quotes are undone.
  EXPECT_EQ(platform::distribution_name("PRETTY_NAME=\"a \\\"b\\\"\"\n"), "a \"b\"");
  // X_PRETTY_NAME does not count as PRETTY_NAME. With no usable key, or empty input, the result is
  // "Linux".
  EXPECT_EQ(platform::distribution_name("X_PRETTY_NAME=no\n"), "Linux");
  EXPECT_EQ(platform::distribution_name(""), "Linux");
}

TEST(OsInfo, ArchitectureAndKernel) {
  struct Arch {
    const char* machine;
    const char* word;
  } arches[] = {{"x86_64", "x86-64"}, {"i686", "x86-32"}, {"aarch64", "ARM64"},
                {"armv7l", "ARM"},    {"ia64", "IA-64"},  {"riscv64", "Unknown"}};
  // Machine names map to words, and an unlisted one such as riscv64 gives "Unknown".
  for (const Arch& a : arches) EXPECT_EQ(platform::arch_word(a.machine), a.word) << a.machine;

  std::int32_t v[3];
  // Up to three dotted numbers are read, stopping at '-'. Missing parts are 0, as "5.15" shows.
  platform::kernel_version("6.1.0-18-amd64", v);
  EXPECT_EQ((std::vector<int>{v[0], v[1], v[2]}), (std::vector<int>{6, 1, 0}));
  platform::kernel_version("5.15", v);
  EXPECT_EQ((std::vector<int>{v[0], v[1], v[2]}), (std::vector<int>{5, 15, 0}));
  // The build is the number after '#', ending at a space or '~'. Text without '#' gives 0.
  EXPECT_EQ(platform::kernel_build("#1 SMP PREEMPT_DYNAMIC Debian"), 1);
  EXPECT_EQ(platform::kernel_build("#73~20.04.1-Ubuntu SMP"), 73);
  EXPECT_EQ(platform::kernel_build("SMP"), 0);

  const platform::OsInfo info = platform::os_info();
  EXPECT_FALSE(info.name.empty());
  EXPECT_GE(info.version[0], 2);
}

class CacheDirTest : public testing::TempFolder {};

TEST_F(CacheDirTest, PrivateDirectoryUnderAppdataOrHome) {
  const auto from_appdata = platform::cache_dir();
  ASSERT_TRUE(from_appdata.has_value());
  EXPECT_EQ(*from_appdata, root_ + ".zel/");
  struct stat info {};
  ASSERT_EQ(stat(from_appdata->c_str(), &info), 0);
  // The folder is created with mode 0700, readable and writable only by its owner.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  ASSERT_EQ(mkdir(at("home").c_str(), 0700), 0);
  setenv("HOME", at("home").c_str(), 1);
  // Without APPDATA, the folder goes under HOME.
  unsetenv("APPDATA");
  EXPECT_EQ(platform::cache_dir(), at("home/.zel/"));
}

TEST_F(CacheDirTest, NeverInASharedOrForeignPlace) {
  ASSERT_EQ(mkdir(at("shared").c_str(), 0700), 0);
  // A sticky, world-writable folder is refused, as are a relative path and a regular file standing
  // where the .zel folder would be.
  ASSERT_EQ(chmod(at("shared").c_str(), 01777), 0);
  setenv("APPDATA", at("shared").c_str(), 1);
  EXPECT_FALSE(platform::cache_dir().has_value());
  setenv("APPDATA", "relative/dir", 1);
  EXPECT_FALSE(platform::cache_dir().has_value());
  ASSERT_EQ(mkdir(at("home").c_str(), 0700), 0);
  put("home/.zel", "a file in the way");
  setenv("APPDATA", at("home").c_str(), 1);
  EXPECT_FALSE(platform::cache_dir().has_value());
  // An existing cache folder of ours that others may write to is refused too.
  for (const mode_t open_mode : {0777, 0770, 0702}) {
    ASSERT_EQ(mkdir(at("open").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(at("open/.zel").c_str(), 0700), 0);
    ASSERT_EQ(chmod(at("open/.zel").c_str(), open_mode), 0);
    setenv("APPDATA", at("open").c_str(), 1);
    EXPECT_FALSE(platform::cache_dir().has_value()) << open_mode;
    ASSERT_EQ(chmod(at("open/.zel").c_str(), 0700), 0);
    EXPECT_EQ(platform::cache_dir(), at("open/.zel/"));
    ASSERT_EQ(rmdir(at("open/.zel").c_str()), 0);
    ASSERT_EQ(rmdir(at("open").c_str()), 0);
  }
}

}  // namespace
}  // namespace zel

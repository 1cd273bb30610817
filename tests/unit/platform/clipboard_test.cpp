// The clipboard through a clipboard tool: a stand-in `xclip` on PATH keeps the content in two
// files of the test's folder, so the tool runs, the arguments and the content travel exactly
// as with the real one, and no desktop clipboard is touched.
#include "platform/clipboard.h"

#include <sys/stat.h>

#include <chrono>

#include "tests/unit/platform/temp_folder.h"

namespace zel::platform {
namespace {

// xclip -selection clipboard -t TYPE -i|-o
constexpr const char* kFakeXclip = R"sh(#!/bin/sh
dir=$(dirname "$0")
case "$5" in
  -i) printf '%s' "$4" > "$dir/type"; cat > "$dir/data" ;;
  -o) [ -f "$dir/type" ] || exit 1
      if [ "$4" = TARGETS ]; then printf 'TARGETS\n%s\n' "$(cat "$dir/type")"
      elif [ "$4" = "$(cat "$dir/type")" ]; then cat "$dir/data"
      else exit 1; fi ;;
  *) exit 2 ;;
esac
)sh";

// Each test gets its own folder from TempFolder, where the fake tool writes its type and data
// files, read back with get.
class Clipboard : public zel::testing::TempFolder {
 protected:
  // PATH, DISPLAY and WAYLAND_DISPLAY are saved before any test changes them; WAYLAND_DISPLAY is
  // cleared for every test and only restored in TearDown.
  void SetUp() override {
    TempFolder::SetUp();
    keep("PATH", path_);
    keep("DISPLAY", display_);
    keep("WAYLAND_DISPLAY", wayland_);
    unsetenv("WAYLAND_DISPLAY");
  }
  void TearDown() override {
    put_back("PATH", path_);
    put_back("DISPLAY", display_);
    put_back("WAYLAND_DISPLAY", wayland_);
    TempFolder::TearDown();
  }

  // The folder comes first on PATH so the name xclip resolves to the script, written with execute
  // permission; DISPLAY gets a value so a display counts as present.
  void use_fake_tool(const char* script = kFakeXclip) {
    put("xclip", script);
    chmod(at("xclip").c_str(), 0755);
    setenv("PATH", (root_ + ":/usr/bin:/bin").c_str(), 1);
    setenv("DISPLAY", ":99", 1);
  }

 private:
  // keep stores a variable only if it is set, and put_back unsets one that was absent, so the
  // environment ends as it began.
  static void keep(const char* name, std::optional<std::string>& slot) {
    if (const char* v = std::getenv(name)) slot = v;
  }
  static void put_back(const char* name, const std::optional<std::string>& slot) {
    if (slot) setenv(name, slot->c_str(), 1);
    else unsetenv(name);
  }
  std::optional<std::string> path_, display_, wayland_;
};

TEST_F(Clipboard, TextTravelsThroughTheTool) {
  use_fake_tool();
  // Before anything is written the script has no type file and exits 1, which reads as empty.
  EXPECT_EQ(read_clipboard().kind, ClipboardContent::Kind::empty);
  ASSERT_TRUE(write_clipboard_text("caf\xC3\xA9\nline"));
  EXPECT_EQ(get("type"), "UTF8_STRING");
  const ClipboardContent c = read_clipboard();
  EXPECT_EQ(c.kind, ClipboardContent::Kind::text);
  EXPECT_EQ(c.text, "caf\xC3\xA9\nline");
}

TEST_F(Clipboard, FileListsTravelAsUriLists) {
  use_fake_tool();
  ASSERT_TRUE(write_clipboard_files({"/tmp/a b", "/c"}));
  EXPECT_EQ(get("type"), "text/uri-list");
  // Paths go out as file: URIs with spaces as %20, each line ended by CRLF, and come back as the
  // plain paths.
  EXPECT_EQ(get("data"), "file:///tmp/a%20b\r\nfile:///c\r\n");
  const ClipboardContent c = read_clipboard();
  EXPECT_EQ(c.kind, ClipboardContent::Kind::files);
  EXPECT_EQ(c.files, (std::vector<std::string>{"/tmp/a b", "/c"}));
}

TEST_F(Clipboard, ImagesGoAsPngAndComeBackAsTheirBytes) {
  use_fake_tool();
  // The length is given because the bytes contain NULs that would end a C string.
  const std::string png("\x89PNG\r\n\x1a\n\0\0", 10);
  ASSERT_TRUE(write_clipboard_png(png));
  EXPECT_EQ(get("type"), "image/png");
  const ClipboardContent c = read_clipboard();
  EXPECT_EQ(c.kind, ClipboardContent::Kind::image);
  EXPECT_EQ(c.image, png);
}

TEST_F(Clipboard, TextIsReadWithLfLineEnds) {
  use_fake_tool();
  ASSERT_TRUE(write_clipboard_text("a\r\nb\rc\n"));
  // The tool stores the bytes unchanged; only on reading do CRLF pairs become LF, while a lone CR
  // stays.
  EXPECT_EQ(get("data"), "a\r\nb\rc\n");
  EXPECT_EQ(read_clipboard().text, "a\nb\rc\n");
}

TEST_F(Clipboard, AToolThatNeverEndsIsKilledInTime) {
  // The tool sleeps 60 seconds; one read and one write each run it, so both must give up within
  // twice kToolSeconds plus 2 seconds of slack.
  use_fake_tool("#!/bin/sh\nexec sleep 60\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(read_clipboard().kind, ClipboardContent::Kind::failed);
  EXPECT_FALSE(write_clipboard_text("x"));
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_LT(spent, std::chrono::seconds(2 * kToolSeconds + 2));
}

TEST_F(Clipboard, ClearedClipboardReadsAsEmpty) {
  use_fake_tool();
  ASSERT_TRUE(write_clipboard_text("x"));
  ASSERT_TRUE(clear_clipboard());
  EXPECT_EQ(read_clipboard().kind, ClipboardContent::Kind::empty);
}

TEST_F(Clipboard, WithoutADisplayTheProcessKeepsIt) {
  // Without DISPLAY every kind of content still round-trips, kept in the process, and text read
  // back still has LF line ends.
  unsetenv("DISPLAY");
  ASSERT_TRUE(write_clipboard_files({"/x"}));
  EXPECT_EQ(read_clipboard().files, std::vector<std::string>{"/x"});
  ASSERT_TRUE(write_clipboard_text("t\r\n"));
  EXPECT_EQ(read_clipboard().text, "t\n");
  ASSERT_TRUE(write_clipboard_png("\x89PNG"));
  EXPECT_EQ(read_clipboard().image, "\x89PNG");
  ASSERT_TRUE(clear_clipboard());
  EXPECT_EQ(read_clipboard().kind, ClipboardContent::Kind::empty);
}

}  // namespace
}  // namespace zel::platform

// Bytes of the runtime's printers as a pipe and as a terminal receive them: the harness runs
// with its standard output on a pipe (redirected: as is, LF line ends) or on a raw-mode
// pseudo-terminal (escape sequences translated, consumed or shown visibly).
#include "platform/console_output.h"

#include <gtest/gtest.h>

#include "tests/harness/harness_run.h"

namespace zel {
namespace {

const std::string kVisibleEscape = "\xE2\x90\x9B";  // U+241B
// The text a terminal run prints for the incomplete sequence ESC [ ?, the last case below.
const std::string kDump =
    "Screen buffer info:\n   size______ 80x24\n   cursor____ unknown\n"
    "   attribute_ 00000007 00000007\n   left______ 0 top: 0\n   right_____ 79 bottom: 23\n"
    "   max_______ 80x24\n";

// Redirected, the typed values follow each other without separators and the ESC inside the string
// passes as a raw byte.
TEST(ConsoleOutput, TypedPrintRedirected) {
  const test::HarnessRun run = test::run_harness({"typed"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "falsetrue-42Z0.33333330.3333333333333333caf\xC3\xA9 \x1b[31m"
            "00000000000012AB000012AB|\n");
}

// On a terminal the ESC from typed printing is shown as the visible escape symbol, not
// interpreted.
TEST(ConsoleOutput, TypedPrintOnTerminalShowsEscapes) {
  const test::HarnessRun run = test::run_harness_on_pty({"typed"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "falsetrue-42Z0.33333330.3333333333333333caf\xC3\xA9 " + kVisibleEscape +
                            "[31m00000000000012AB000012AB|\n");
}

TEST(ConsoleOutput, StringsByUnitRedirected) {
  const test::HarnessRun run = test::run_harness({"strings"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "caf\xC3\xA9 \x1b[31mred\x1b[0m \x1bX\n"
            "\xE2\x82\xAC\x1b[1;31;42mhi\x1b[5;10H"
            "\xF0\x9F\x98\x80\x1b[31m\n"
            "\n"
            "Error: unknown string encoding: 3\n");
}

// On a terminal, sequences in strings are translated: 1;31;42 becomes 0;91;102 and 5;10H becomes
// 11;6H, while ESC X and the trailing ESC [31m are shown visibly.
TEST(ConsoleOutput, StringsByUnitOnTerminal) {
  const test::HarnessRun run = test::run_harness_on_pty({"strings"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "caf\xC3\xA9 \x1b[0;31mred\x1b[0m " + kVisibleEscape + "X\n" +
                            "\xE2\x82\xAC\x1b[0;91;102mhi\x1b[11;6H" +
                            "\xF0\x9F\x98\x80" + kVisibleEscape + "[31m\n" +
                            "\n" +
                            "Error: unknown string encoding: 3\n");
}

TEST(ConsoleOutput, EscapeSequencesOnTerminal) {
  struct Case {
    const char* text;
    std::string terminal;
  };
  // Traced cases: erase variants gain extra erase or cursor moves, ESC[0A is consumed, ESC[K under
  // a colour is wrapped in a reset and a re-set of that colour, a cut-off sequence at the end is
  // dropped while a lone final ESC shows visibly, 0x01 becomes U+2401 and the byte 0x9B U+FFFD.
  const Case cases[] = {
      {"A\x1b[31mB\x1b[0mC", "A\x1b[0;31mB\x1b[0mC"},
      {"\x1b[1;31;42m", "\x1b[0;91;102m"},
      {"\x1b[38;5;100mX", "\x1b[0;31;43mX"},
      {"\x1b[5;10Hx\x1b[Hy\x1b[5Hz", "\x1b[11;6Hx\x1b[1;1Hyz"},
      {"\x1b[3A\x1b[2B\x1b[4C\x1b[3D\x1b[0A", "\x1b[3A\x1b[2B\x1b[4C\x1b[3D"},
      {"\x1b[s\x1b[u", "\x1b[s\x1b[u"},
      {"\x1b[0J\x1b[0K\x1b[m\x1b[7q", ""},
      {"\x1b[J|\x1b[1J|\x1b[2J", "\x1b[2K\x1b[J|\x1b[1J|\x1b[2J\x1b[H"},
      {"\x1b[K|\x1b[1K|\x1b[2K", "\x1b[K|\x1b[D\x1b[1K\x1b[G|\x1b[2K\x1b[G"},
      {"\x1b[31m\x1b[K", "\x1b[0;31m\x1b[0m\x1b[K\x1b[0;31m"},
      {"\x1b]0;title\x07!", kVisibleEscape + "]0;title\x07!"},
      {"tab\tnul\x01" "c1\x9b" "del\x7f", "tab\tnul\xE2\x90\x81" "c1\xEF\xBF\xBD" "del\x7f"},
      {"cut\x1b[12", "cut"},
      {"end\x1b", "end" + kVisibleEscape},
      {"\x1b[?", kDump},
  };
  for (const Case& c : cases) {
    // Each case starts the harness anew on a pseudo-terminal, and every expected text gets the
    // line end the printer adds.
    const test::HarnessRun run = test::run_harness_on_pty({"escapes", c.text});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, c.terminal + "\n") << "text: " << c.text;
  }
}

// Redirected, the same kinds of sequence, the incomplete one included, pass through byte for byte.
TEST(ConsoleOutput, EscapeSequencesRedirectedPassAsTheyAre) {
  const std::string text = "A\x1b[31mB\x1b]0;t\x07\x1b[?";
  const test::HarnessRun run = test::run_harness({"escapes", text});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, text + "\n");
}

}  // namespace
}  // namespace zel

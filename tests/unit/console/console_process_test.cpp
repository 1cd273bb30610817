// The console run as a process: the real zel binary fed through its standard input or given a
// script, in a fresh HOME/APPDATA folder; what it writes, the status it ends with and the
// configuration file it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/unit/zel_process.h"

namespace {

// The banner the console prints before reading its input; each test that feeds standard input
// expects it at the very start, trailing spaces before the line feeds included.
constexpr const char* kBanner =
    "--== Zel 0.1.0 ==-- \nType HELP for starting information. \n\n";
// The text every saved configuration file starts with; the tests compare a file as this header
// followed directly by its keys, with no line feed after the last value.
constexpr const char* kCfgHeader = "Zel [\n\tPurpose: \"Zel Console Configuration File\"\n]\n\n";

using zel::test::Outcome;

// The output without the "*** Stack: " lines of error reports, which list the console's own
// calls too.
std::string without_stack(const std::string& output) {
  std::string kept;
  std::size_t start = 0;
  // Walks the output one line at a time, each line taken with its own line feed; a last line
  // without one runs to the end of the output.
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    end = end == std::string::npos ? output.size() : end + 1;
    // Compares the line's first 11 bytes with the marker, so "*** Stack: do\n" is dropped, while
    // "== 3\n" or a line shorter than the marker compares unequal and is kept.
    if (output.compare(start, 11, "*** Stack: ") != 0) kept += output.substr(start, end - start);
    start = end;
  }
  return kept;
}

// Each test gets a temporary folder of its own, and the console's configuration file is looked for
// under .zel/Zel-Console inside it, so no run sees another test's files.
class Console : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return folder_.file(name); }
  std::string cfg_path() const { return path(".zel/Zel-Console/console-cfg.zel"); }

  void write(const std::string& name, const std::string& text) { folder_.write(name, text); }
  std::string read(const std::string& file) const { return zel::test::read_file(file); }
  bool exists(const std::string& file) const { return access(file.c_str(), F_OK) == 0; }

  // Runs zel in the test's folder with the input as its standard input (a file, so the end of
  // the input is a real end of file).
  Outcome run(const std::vector<std::string>& args, const std::string& input = "") {
    // The input goes to stdin.txt in the folder, replacing the previous run's input, so each run
    // of a loop reads only its own case.
    return zel::test::run_zel(args, folder_.path(), folder_.write("stdin.txt", input));
  }

  zel::test::TempFolder folder_;
  // Bound to folder_'s path; it must stay declared after folder_, since members are built in
  // declaration order and it would otherwise refer to a folder not yet made.
  const std::string& dir_ = folder_.path();
};

// What the interactive loop prints after the banner for lines read from a pipe.
TEST_F(Console, InteractiveLoop) {
  struct Case {
    const char* name;
    std::string input;
    std::string output;  // after the banner
    int status;
  };
  // 4 bytes of "== {" plus 72 x plus 3 bytes of "..." make 79 bytes before the line feed, within
  // the 80 columns a pipe gets.
  const std::string long_x = "== {" + std::string(72, 'x') + "...\n";
  const Case cases[] = {
      {"no input: the banner alone", "", "", 0},
      {"sum", "1 + 2\n", "== 3\n", 0},
      {"last line without a line feed", "1 + 2", "== 3\n", 0},
      {"unset result prints nothing", "print \"hi\"\n", "hi\n", 0},
      {"empty lines do nothing", "\n\n7\n", "== 7\n", 0},
      {"float formed", "1.5 + 1\n", "== 2.5\n", 0},
      {"block over two lines", "length? [1 2\n3 4]\n", "== 4\n", 0},
      {"braced string over two lines", "{abc\ndef}\n", "== \"abc^/def\"\n", 0},
      {"raw string over two lines", "%{ab\ncd}%\n", "== \"ab^/cd\"\n", 0},
      {"binary over two lines", "#{12\n34}\n", "== #{1234}\n", 0},
      {"paren in a path over two lines", "b: [x 1]\nb/(1\n+ 1)\n", "== [x 1]\n== 1\n", 0},
      {"error report and an empty line", "1 / 0\n2\n",
       "*** Math Error: attempt to divide by zero\n*** Where: /\n*** Near : 1 / 0\n\n== 2\n", 0},
      {"halt returns to the prompt", "f: does [halt print 0] f\nprint 1\n", "(halted)\n1\n", 0},
      {"escape drops the pending lines", "[1 2\n\x1b\n5\n", "(escape)\n== 5\n", 0},
      {"quit with a status", "quit/return 7\nprint 1\n", "", 7},
      {"q quits", "q\nprint 1\n", "", 0},
      {"a pipe has the default size", "system/console/size\n", "== 80x50\n", 0},
      {"input-stdin reads the next line", "x: input-stdin\nhello\nprint x\n",
       "== \"hello\"\nhello\n", 0},
      {"bytes that are not UTF-8 are replaced, never swallowing the line feed",
       "length? input-stdin\n\xff\x61\xc3\n1\n", "== 3\n== 1\n", 0},
      {"read-stdin reads bytes", "b: make binary! 10 read-stdin b 3 b\nxyz", "== #{78797A}\n", 0},
      {"read-stdin stays within the binary's room",
       "b: make binary! 1 read-stdin b 100000 all [0 < length? b 100 > length? b]\n" +
           std::string(300, ' '),
       "== true\n", 0},
      {"long result cut to the width", "append/dup copy \"\" #\"x\" 200\n", long_x, 0},
      {"failing prompt reported once and replaced",
       "system/console/prompt: does [1 / 0] ()\n1\n2\n",
       "*** Math Error: attempt to divide by zero\n*** Where: system/console/prompt\n"
       "*** Near : 1 / 0\n== 1\n== 2\n",
       0},
      {"prompt function called once per line, its length never making the cut negative",
       "system/console/prompt: does [print \"called\" append/dup copy \"\" \"p\" 100] ()\n"
       "append/dup copy \"\" #\"x\" 200\n",
       "called\n== ...\ncalled\n", 0},
  };
  // Every case starts a fresh process; stack lines are stripped first because they list the
  // console's own calls, which these expectations leave out.
  for (const Case& c : cases) {
    const Outcome r = run({}, c.input);
    EXPECT_EQ(without_stack(r.output), std::string(kBanner) + c.output) << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
  }
}

TEST_F(Console, InputLeftOpenAtTheEndIsReportedOnce) {
  // The block opened on the last line is never closed, so the input ends in the middle of it.
  const Outcome r = run({}, "[1 2\n");
  EXPECT_EQ(r.status, 0);
  const std::string report = std::string(kBanner) + "*** Syntax Error: (line 2) missing ] at [1 2\n";
  // rfind from position 0 checks that the output starts with the report; the find after it checks
  // that the same report is not printed a second time.
  EXPECT_EQ(r.output.rfind(report, 0), 0u) << r.output;
  EXPECT_EQ(r.output.find("*** Syntax Error", report.size()), std::string::npos) << r.output;
  EXPECT_TRUE(exists(cfg_path()));
}

TEST_F(Console, RedirectedInputReadsLinesWithoutPromptEchoOrHistory) {
  // ask and ask/hide take the next input line as their answer, and the last line checks that no
  // history entry was recorded.
  const Outcome r = run({}, "x: ask \"question? \"\nanswer\nprint x\ny: ask/hide \"\"\nsecret\n"
                            "print y\nprint length? system/console/history\n");
  EXPECT_EQ(r.output, std::string(kBanner) +
                          "== \"answer\"\nanswer\n== \"secret\"\nsecret\n0\n");
}

TEST_F(Console, ScriptsAndTheirArguments) {
  write("s.zel", "Zel [Title: \"s\"]\nprint mold system/options/args\n"
                 "print mold system/script/args\nprint mold system/options/script\n");
  // A copy of s.zel whose name starts with dashes, used after "--" so that it is taken as the
  // script and not as an option.
  write("--s.zel", read(path("s.zel")));
  write("sub/t.zel", "");
  mkdir(path("sub").c_str(), 0700);
  write("sub/t.zel", "Zel []\nprint mold system/options/args\nprint mold what-dir\n");
  write("each.zel", "Zel []\nforeach a system/options/args [print mold a]\n");
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  // Arguments after the script arrive as a block in system/options/args and as one molded string
  // in system/script/args; for sub/t.zel what-dir gives the script's own folder under dir_.
  const Case cases[] = {
      {{"s.zel"}, "[]\n\"\"\n%s.zel\n"},
      {{"--unknown", "s.zel", "a", "b c"}, "[\"a\" \"b c\"]\n{a \"b c\"}\n%s.zel\n"},
      {{"sub/t.zel", "x"}, "[\"x\"]\n%" + dir_ + "/sub/\n"},
      {{"--", "--s.zel", "--x"}, "[\"--x\"]\n\"--x\"\n%--s.zel\n"},
      // each argument arrives as given, whatever it holds
      {{"each.zel", "a\" b", "", "c\"", "\"d\"", "e\tf"},
       "{a\" b}\n\"\"\n{c\"}\n{\"d\"}\n\"e^-f\"\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.output, c.output) << c.args[0];
    EXPECT_EQ(r.status, 0);
  }
  EXPECT_FALSE(exists(cfg_path()));  // the end of a script does not save the configuration
}

TEST_F(Console, CatchKeepsTheConsoleOpenAfterTheScript) {
  write("s.zel", "Zel []\nprint \"script\"\nundefined-word\n");
  const Outcome r = run({"--catch", "s.zel", "arg"}, "1 + 1\n");
  // No banner is expected: the script runs first, its error is reported, and only then is "1 + 1"
  // read from the input and answered.
  EXPECT_EQ(without_stack(r.output),
            "script\n*** Script Error: undefined-word has no value\n*** Where: do\n"
            "*** Near : undefined-word\n== 2\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(exists(cfg_path()));  // the end of the input quits, which saves
}

TEST_F(Console, FailingScriptsEndWithStatusOne) {
  struct Case {
    const char* text;  // null: the script file does not exist
    const char* output_start;
  };
  const Case cases[] = {
      {"Zel []\nprint \"before\"\nundefined-word-here\nprint \"not reached\"\n",
       "before\n*** Script Error: undefined-word-here has no value\n"},
      {"Zel []\nx: [1 2\n", "*** Syntax Error: "},
      {"Zel []\nf: func [n] [f n + 1]\nf 1\n", "*** Internal Error: stack overflow\n"},
      {"Zel []\nprint \"before\"\nhalt\nprint \"not reached\"\n", "before\n(halted)\n"},
      {"print 1\n", "*** Error: Zel header not found!\n"},
      {"Zel/System [] 1\n", "*** Error: contains Zel/System code which requires compilation!\n"},
      {"Zel []\nprint \"before\"\n#if 1 + 1\nprint \"not reached\"\n",
       "*** Preprocessor Error: Syntax error\n*** Where: #if 1 + 1\nprint\n(halted)\n"},
      {"Zel []\n#do [1 / 0]\nprint \"not reached\"\n",
       "*** Preprocessor Error in #do\n*** Math Error: attempt to divide by zero\n"},
      // the report itself cannot be formed (its near holds a date, the month names are
      // broken): a plain report naming category and id
      {"Zel []\nsystem/locale/months: 5\nx: form 1-Jan-2020\n",
       "*** Error: script invalid-months (the full report could not be formed)\n"},
      {nullptr, "*** Access Error: cannot open: %missing.zel\n"},
  };
  for (const Case& c : cases) {
    // Each case writes bad.zel over the previous one; a null text runs a name that was never
    // written.
    if (c.text) write("bad.zel", c.text);
    const Outcome r = run({c.text ? "bad.zel" : "missing.zel"});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(r.output.rfind(c.output_start, 0), 0u) << r.output;
    // Nothing the script prints after the failing line may reach the output.
    EXPECT_EQ(r.output.find("\nnot reached\n"), std::string::npos) << r.output;
  }
}

// The script named on the command line goes through the preprocessor before it runs.
TEST_F(Console, ScriptsArePreprocessed) {
  // Uses a macro, a #do that sets n, an #either on n and an #if inside a block; with n at 5 the
  // expected output is big, 42 and [kept].
  write("s.zel",
        "Zel []\n#macro twice: func [x] [x * 2]\n#do [n: 5]\n"
        "#either n > 3 [print \"big\"] [print \"small\"]\nprint twice 21\n"
        "print mold [#if false [gone] kept]\n");
  const Outcome r = run({"s.zel"});
  EXPECT_EQ(r.output, "big\n42\n[kept]\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(Console, ConfigurationWrittenOnQuit) {
  const Outcome r = run({}, "quit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read(cfg_path()), std::string(kCfgHeader) + "buffer-lines: 10000 history: []");
  struct stat st {};
  ASSERT_EQ(stat(cfg_path().c_str(), &st), 0);
  // The file is created readable and writable by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Reaching the end of the input saves the same file that quit writes.
  const Outcome eof = run({}, "");  // the end of the input quits the same way
  EXPECT_EQ(eof.status, 0);
  EXPECT_EQ(read(cfg_path()), std::string(kCfgHeader) + "buffer-lines: 10000 history: []");
}

TEST_F(Console, ConfigurationKeepsTheNewestHistoryExtraKeysAndOnlyRightTypes) {
  mkdir(path(".zel").c_str(), 0700);
  mkdir(path(".zel/Zel-Console").c_str(), 0700);
  std::string history;
  std::string kept;
  // Builds a history of 150 strings, "1" to "150", and the expected saved block holding only "1"
  // to "100"; the first entry gets no leading space.
  for (int i = 1; i <= 150; ++i) {
    history += " \"" + std::to_string(i) + "\"";
    if (i <= 100) kept += (i > 1 ? " \"" : "\"") + std::to_string(i) + "\"";
  }
  struct Case {
    std::string file;
    const char* loaded;  // the length of the history once loaded
    std::string saved;
  };
  const std::string header = kCfgHeader;
  // Cases in order: the extra key is kept and the history cut to 100; wrong-type values are
  // dropped or replaced by the default 10000; a history that is not a block loads as empty; a file
  // without the header, or one that fails to load, is replaced by the defaults.
  const Case cases[] = {
      {header + "buffer-lines: 500 extra: [a b] history: [" + history + "]", "150",
       "buffer-lines: 500 extra: [a b] history: [" + kept + "]"},
      {header + "buffer-lines: \"x\" history: [1 \"a\" #b \"c\"]", "2",
       "buffer-lines: 10000 history: [\"a\" \"c\"]"},
      {header + "history: 5", "0", "history: [] buffer-lines: 10000"},
      {"buffer-lines: 5 history: [\"no header\"]", "0", "buffer-lines: 10000 history: []"},
      {header + "[unclosed", "0", "buffer-lines: 10000 history: []"},
  };
  for (const Case& c : cases) {
    // The configuration is rewritten before each run, and each run ends with q so that it saves
    // again.
    write(".zel/Zel-Console/console-cfg.zel", c.file);
    const Outcome r = run({}, "print length? system/console/history\nq\n");
    EXPECT_EQ(r.output, std::string(kBanner) + c.loaded + "\n") << c.file;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read(cfg_path()), header + c.saved) << c.file;
  }
}

TEST_F(Console, QuitEndsEvenWhenTheConfigurationCannotBeSaved) {
  // A plain file named .zel stands where the folder must be made; quitting still ends with the
  // status asked for and prints nothing after the banner.
  write(".zel", "a file where the cache folder should be");
  const Outcome memory_only = run({}, "quit/return 3\n");
  EXPECT_EQ(memory_only.output, kBanner);
  EXPECT_EQ(memory_only.status, 3);
  unlink(path(".zel").c_str());
  mkdir(path(".zel").c_str(), 0700);
  mkdir(path(".zel/Zel-Console").c_str(), 0700);
  // With a folder at the configuration's path the save fails with an access error, yet the process
  // still ends with status 4.
  mkdir(cfg_path().c_str(), 0700);  // a folder where the file should be
  const Outcome failed = run({}, "quit/return 4\n");
  EXPECT_EQ(failed.output.rfind(std::string(kBanner) + "*** Access Error: cannot create: ", 0), 0u)
      << failed.output;
  EXPECT_EQ(failed.status, 4);
}

}  // namespace

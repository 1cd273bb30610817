// `call`'s engine: exit statuses, capture of both streams at once, input, files, the shell and
// its retry, missing programs, signals and reaping.
#include "services/process_launch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "services/call_command.h"
#include "tests/unit/platform/temp_folder.h"

namespace zel {
namespace {

using call::Redirect;
using call::Request;

// Copies the captured bytes one for one into a string, so the outputs can be compared with
// expected text, including the NUL bytes that come from /dev/zero.
std::string text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Setting wait makes run_process block until the child ends, so the result is the exit status;
// without it the result is the child's pid, as the unwaited test shows.
Request waited(const std::string& command, bool shell = false) {
  Request request;
  request.command = command;
  request.wait = true;
  request.shell = shell;
  return request;
}

// A data redirect with no text and no path asks run_process to collect that stream into the
// outcome's byte vectors.
Redirect capture() { return Redirect{Redirect::Kind::data, {}, {}}; }

class CallTest : public testing::TempFolder {};

// A death by signal is reported as 128 plus the signal number, so SIGKILL (9) gives 137; the `$$`
// cases need the shell to expand the pid.
TEST_F(CallTest, ExitStatuses) {
  struct Case {
    const char* command;
    bool shell;
    int status;
  } cases[] = {
      {"true", false, 0},
      {"false", false, 1},
      {"sh -c 'exit 42'", false, 42},
      {"exit 7", true, 7},
      {"exit 3", false, 3},                 // not a program: retried through the shell
      {"kill -9 $$", true, 128 + SIGKILL},  // killed by a signal
      {"kill -TERM $$", true, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call::run_process(waited(c.command, c.shell)).result, c.status) << c.command;
  }
}

// An empty command splits to no arguments, so no child is started and the result is 0 rather than
// the -1 of a failed start.
TEST_F(CallTest, EmptyCommandStartsNothing) { EXPECT_EQ(call::run_process(waited("")).result, 0); }

TEST_F(CallTest, LargeOutputOnBothStreamsWhileInputIsFed) {
  std::string input;
  // Decimal lines are appended until the text passes 3 MB, far more than a pipe holds, so
  // run_process has to feed the input while draining both output pipes; tee copies it to both
  // streams.
  for (int i = 0; input.size() < 3'000'000; ++i) input += std::to_string(i) + "\n";
  Request request = waited("tee /dev/stderr");
  request.input = Redirect{Redirect::Kind::data, input, {}};
  request.output = capture();
  request.error = capture();
  const call::Outcome outcome = call::run_process(request);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_TRUE(text(outcome.output) == input) << outcome.output.size() << " bytes of output";
  EXPECT_TRUE(text(outcome.error) == input) << outcome.error.size() << " bytes of error";
}

TEST_F(CallTest, ErrorStreamFilledBeforeOutputEnds) {
  // Two million bytes go to the error stream before anything reaches the output, so reading only
  // the output until it ends would leave the child blocked on a full error pipe. The redirection
  // and `;` mean this command runs through the shell.
  Request request = waited("head -c 2000000 /dev/zero >&2; echo done", true);
  request.output = capture();
  request.error = capture();
  const call::Outcome outcome = call::run_process(request);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(text(outcome.output), "done\n");
  EXPECT_EQ(outcome.error.size(), 2'000'000u);
  EXPECT_TRUE(outcome.shell);
  EXPECT_TRUE(outcome.shell_error);
}

TEST_F(CallTest, ArgumentsArriveAsSplit) {
  // Run without a shell, so printf receives the words exactly as split_command makes them: quotes
  // group, a backslash keeps the space, and `""` becomes an empty argument, which gives the final
  // `||`.
  Request request = waited("printf '%s|' one \"two three\" 'fo\"ur' a\\ b \"\"");
  request.output = capture();
  const call::Outcome outcome = call::run_process(request);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(text(outcome.output), "one|two three|fo\"ur|a b||");
}

TEST_F(CallTest, ChildThatStopsReadingDoesNotHurtTheInterpreter) {
  Request request = waited("true");
  // `true` exits without reading its 4 MB of input, so writes to its pipe fail; run_process must
  // still report the child's status of 0.
  request.input = Redirect{Redirect::Kind::data, std::string(4'000'000, 'x'), {}};
  EXPECT_EQ(call::run_process(request).result, 0);
}

TEST_F(CallTest, ChildStartsWithDefaultSignals) {
  struct sigaction ignore {};
  struct sigaction saved {};
  ignore.sa_handler = SIG_IGN;
  // The saved action is restored after the call so that later tests see the usual SIGPIPE
  // handling.
  sigaction(SIGPIPE, &ignore, &saved);  // as the interpreter runs
  // With SIGPIPE ignored, yes would only get a write error and print a message; the child starting
  // with the default action makes yes die quietly instead.
  Request request = waited("yes | head -c 1 >/dev/null", true);
  request.error = capture();
  const call::Outcome outcome = call::run_process(request);
  sigaction(SIGPIPE, &saved, nullptr);
  EXPECT_EQ(text(outcome.error), "") << "yes must die of SIGPIPE, not report a write error";
}

TEST_F(CallTest, FilesForInputOutputAndError) {
  put("in.txt", "from a file\n");
  put("out.txt", "kept\n");
  Request request = waited("cat; echo oops >&2", true);
  request.input = Redirect{Redirect::Kind::file, {}, at("in.txt")};
  request.output = Redirect{Redirect::Kind::file, {}, at("out.txt")};
  // An error file that cannot be opened does not stop the command, and the output file is appended
  // to, so `kept` stays first.
  request.error = Redirect{Redirect::Kind::file, {}, at("new/err.txt")};  // cannot be opened
  EXPECT_EQ(call::run_process(request).result, 0);
  EXPECT_EQ(get("out.txt"), "kept\nfrom a file\n");

  request.error = Redirect{Redirect::Kind::file, {}, at("err.txt")};
  EXPECT_EQ(call::run_process(request).result, 0);
  EXPECT_EQ(get("err.txt"), "oops\n");

  request.input = Redirect{Redirect::Kind::file, {}, at("missing.txt")};
  // A missing input file makes the call fail with -1.
  EXPECT_EQ(call::run_process(request).result, -1);
}

TEST_F(CallTest, MissingProgram) {
  Request request = waited("zel-no-such-program --flag");
  request.error = capture();
  const call::Outcome retried = call::run_process(request);
  // A plain command whose program cannot be found is retried through the shell, which exits 127
  // and names the program on its error stream.
  EXPECT_EQ(retried.result, 127) << "the shell reports the missing program";
  EXPECT_TRUE(retried.shell);
  EXPECT_NE(text(retried.error).find("zel-no-such-program"), std::string::npos);

  for (const char* command : {"zel-no-such-program;true", "./zel-missing 'a'", "unclosed 'quote"}) {
    // These three give -1 and are not rescued by the shell; the unclosed quote cannot even be
    // split, as the Splitting test shows.
    EXPECT_EQ(call::run_process(waited(command)).result, -1) << command;
  }
}

TEST_F(CallTest, UnwaitedChildGivesItsIdAndIsReaped) {
  Request request;
  request.command = "true";
  // Without wait the result is the child's pid, which must be positive.
  const int pid = call::run_process(request).result;
  ASSERT_GT(pid, 0);
  bool gone = false;
  // Polls for up to 1000 times 10 ms; kill with signal 0 only fails with ESRCH once the child has
  // been reaped.
  for (int i = 0; i < 1000 && !gone; ++i) {
    gone = kill(pid, 0) != 0 && errno == ESRCH;  // a zombie still answers
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone);
}

// Runs of spaces and tabs separate words, and quoted text joins the text next to it. Inside double
// quotes a backslash escapes only a quote or a backslash, so `\s` stays; inside single quotes
// everything is literal; a backslash at the very end is kept.
TEST(CallCommand, Splitting) {
  using Args = std::vector<std::string>;
  struct Case {
    const char* command;
    Args args;
  } cases[] = {
      {"  ls   -l\t/tmp  ", {"ls", "-l", "/tmp"}},
      {"a\"b c\"d", {"ab cd"}},
      {"say \"\" x", {"say", "", "x"}},
      {R"(p "q \"r\" \\ \s")", {"p", R"(q "r" \ \s)"}},
      {R"(p 'a \ "b"')", {"p", R"(a \ "b")"}},
      {R"(p a\ b c\)", {"p", "a b", "c\\"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const auto args = call::split_command(c.command);
    ASSERT_TRUE(args.has_value()) << c.command;
    EXPECT_EQ(*args, c.args) << c.command;
  }
  EXPECT_FALSE(call::split_command("p 'open").has_value());
  EXPECT_FALSE(call::split_command("p \"open\\\"").has_value());
  // `exit 3` has no metacharacters, so ExitStatuses first tries to start it as a program, and only
  // the fallback reaches the shell.
  EXPECT_FALSE(call::has_shell_metacharacters("exit 3"));
  EXPECT_TRUE(call::has_shell_metacharacters("a > b"));
  EXPECT_TRUE(call::has_shell_metacharacters("X=1 prog"));
}

}  // namespace
}  // namespace zel

// Process-level behaviour of runtime errors, throws and faults, seen through the test harness:
// the report bytes and the exit status.
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <regex>

#include "tests/harness/harness_run.h"

namespace zel {
namespace {

// Builds a regex for a whole report: a leading newline, the asterisk line with code and message,
// then an address of 16 uppercase hex digits followed by 'h'. The message is inserted unescaped,
// so it must contain no regex metacharacters.
std::string report_pattern(int code, const std::string& message) {
  return "\n\\*\\*\\* Runtime Error " + std::to_string(code) + ": " + message +
         "\n\\*\\*\\* at: [0-9A-F]{16}h\n";
}

TEST(RuntimeError, ReportAndExitStatus) {
  struct Case {
    const char* code;
    int status;
    const char* output;
  };
  // Code 0 prints nothing and exits 0. Codes missing from the table (50, 300) still report, using
  // the fallback message. The exit status keeps only the low byte, so 300 ends with status 44.
  const Case cases[] = {
      {"0", 0, ""},
      {"95", 95, "\n*** Runtime Error 95: no CATCH for THROW\n*** at: 00000000000012ABh\n"},
      {"50", 50, "\n*** Runtime Error 50: unknown error code!\n*** at: 00000000000012ABh\n"},
      {"101", 101, "\n*** Runtime Error 101: no value matched in SWITCH\n*** at: 00000000000012ABh\n"},
      {"300", 300 & 0xFF, "\n*** Runtime Error 300: unknown error code!\n*** at: 00000000000012ABh\n"},
  };
  for (const Case& c : cases) {
    const test::HarnessRun run = test::run_harness({"error", c.code});
    EXPECT_EQ(run.status, c.status) << c.code;
    EXPECT_EQ(run.output, c.output) << c.code;
  }
}

TEST(RuntimeError, UncaughtThrowsAtTheBottomFrame) {
  // Throwing this value ends quietly with status 0. The value below instead ends with error 95,
  // both on the main thread and from a thread.
  const test::HarnessRun quiet = test::run_harness({"throw", "BADCAFE"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.output, "");

  for (const char* command : {"throw", "thread-throw"}) {
    const test::HarnessRun run = test::run_harness({command, "7FFFFFFA"});
    EXPECT_EQ(run.status, 95) << command;
    EXPECT_TRUE(std::regex_match(run.output, std::regex(report_pattern(95, "no CATCH for THROW"))))
        << command << ": " << run.output;
  }
}

TEST(RuntimeError, ProcessorFaultsEndWithTheirCode) {
  struct Case {
    const char* kind;
    int code;
    const char* message;
  };
  // Each processor fault ends the process with an exit status equal to its error code.
  const Case cases[] = {
      {"segv", 1, "access violation"},   {"stack", 19, "stack error or overflow"},
      {"intdiv", 13, "integer divide by zero"}, {"float", 33, "FPU error"},
      {"ill", 17, "illegal instruction"}, {"bus", 34, "Bus error"},
  };
  for (const Case& c : cases) {
    const test::HarnessRun run = test::run_harness({"fault", c.kind});
    EXPECT_EQ(run.status, c.code) << c.kind;
    EXPECT_TRUE(std::regex_match(run.output, std::regex(report_pattern(c.code, c.message))))
        << c.kind << ": " << run.output;
  }
}

TEST(RuntimeError, FaultRestoresTheTerminalBeforeTheReport) {
  const test::HarnessRun run = test::run_harness({"restore-then-fault", "segv"});
  EXPECT_EQ(run.status, 1);
  // rfind at position 0 is a prefix test: the output must begin with the restore line, followed
  // directly by the report.
  EXPECT_EQ(run.output.rfind("[terminal restored]\n*** Runtime Error 1: ", 0), 0u) << run.output;
}

TEST(RuntimeError, SignalsRestoreTheTerminal) {
  // The harness delivers the signal once the child prints "ready". SIGINT ends with status 0,
  // while SIGTERM ends with 128 plus the signal number.
  const test::HarnessRun interrupted = test::run_harness({"wait-for-signal"}, SIGINT);
  EXPECT_EQ(interrupted.status, 0) << "Ctrl-C is a quiet exit";
  EXPECT_EQ(interrupted.output, "ready\n[terminal restored]");

  const test::HarnessRun terminated = test::run_harness({"wait-for-signal"}, SIGTERM);
  EXPECT_EQ(terminated.status, 128 + SIGTERM);
  EXPECT_EQ(terminated.output, "ready\n[terminal restored]");
}

TEST(RuntimeError, MessagesOfTheTable) {
  EXPECT_STREQ(runtime::error_message(1), "access violation");
  EXPECT_STREQ(runtime::error_message(34), "Bus error");
  EXPECT_STREQ(runtime::error_message(94), "out of memory");
  // Codes outside the table, such as 0 and 96, get the fallback text.
  EXPECT_STREQ(runtime::error_message(0), "unknown error code!");
  EXPECT_STREQ(runtime::error_message(96), "unknown error code!");
}

}  // namespace
}  // namespace zel

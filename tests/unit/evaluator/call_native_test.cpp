// call through the interpreter: exit statuses, output and error captured into strings and
// binaries, input fed from strings and binaries, the shell, files and a missing program.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "host_natives_fixture.h"

namespace zel::test {
namespace {

using Call = HostNatives;

i32 status(const Cell& c) { return static_cast<i32>(c.data2); }

Cell call_with(std::initializer_list<const char*> refinements) {
  Cell* p = code({w("call")}, TYPE_PATH);
  for (const char* r : refinements) {
    const Cell word = w(r);
    block::append_cell(p, &word);
  }
  return *p;
}

TEST_F(Call, ExitStatusesAndAnEmptyCommand) {
  EXPECT_EQ(status(run({call_with({"wait"}), s("true")})), 0);
  EXPECT_EQ(status(run({call_with({"wait"}), s("sh -c 'exit 3'")})), 3);
  EXPECT_EQ(status(run({call_with({"wait"}), s("sh -c 'kill -TERM $$'")})), 128 + 15);
  EXPECT_EQ(status(run({w("call"), s("")})), 0);
  const Cell started = run({w("call"), s("true")});  // not waited for: the process id
  EXPECT_GT(status(started), 0);
}

TEST_F(Call, OutputAndErrorCapturedIntoStringsAndBinaries) {
  assign(global("out"), s("pre:"));
  assign(global("err"), bin("<"));
  const Cell r = run({call_with({"output", "error"}),
                      s("sh -c 'printf \"a\\r\\nb\\303\\251\"; printf oops >&2; exit 2'"),
                      w("out"), w("err")});
  EXPECT_EQ(status(r), 2);  // a redirection implies waiting
  EXPECT_EQ(text(read(global("out"))), "pre:a\nb\xC3\xA9");
  // a binary target receives the bytes at its position
  EXPECT_EQ(bytes(read(global("err"))), "oops<");
  assign(global("raw"), bin(""));
  run({call_with({"output"}), s("printf 'x\\r\\ny'"), w("raw")});
  EXPECT_EQ(bytes(read(global("raw"))), "x\r\ny");
}

TEST_F(Call, InputFromStringsAndBinaries) {
  assign(global("out"), s(""));
  run({call_with({"input", "output"}), s("cat"), s("a\nb\xC3\xA9"), w("out")});
  EXPECT_EQ(text(read(global("out"))), "a\nb\xC3\xA9");
  assign(global("n"), bin(""));
  run({call_with({"input", "output"}), s("wc -c"), bin(std::string(100000, 'z')), w("n")});
  EXPECT_EQ(std::stoi(bytes(read(global("n")))), 100000);
}

TEST_F(Call, ShellMissingProgramsAndFiles) {
  assign(global("out"), s(""));
  run({call_with({"shell", "output"}), s("echo abc | tr a x"), w("out")});
  EXPECT_EQ(text(read(global("out"))), "xbc\n");
  // without /shell the pipe is an argument of echo
  assign(global("out"), s(""));
  run({call_with({"output"}), s("echo abc | tr"), w("out")});
  EXPECT_EQ(text(read(global("out"))), "abc | tr\n");
  // a program that is not found is retried through the shell, which reports it
  EXPECT_EQ(status(run({call_with({"wait"}), s("zel-no-such-program-here")})), 127);
  EXPECT_EQ(status(run({call_with({"wait"}), s("zel-no-such-program-here 'open")})), -1);

  const std::string name = "zel_call_test_" + std::to_string(::getpid()) + ".txt";
  run({call_with({"output"}), s("echo one"), typed(name, TYPE_FILE)});
  run({call_with({"output"}), s("echo two"), typed(name, TYPE_FILE)});
  std::stringstream content;
  content << std::ifstream(name).rdbuf();
  EXPECT_EQ(content.str(), "one\ntwo\n");
  assign(global("out"), s(""));
  run({call_with({"input", "output"}), s("cat"), typed(name, TYPE_FILE), w("out")});
  EXPECT_EQ(text(read(global("out"))), "one\ntwo\n");
  std::remove(name.c_str());
}

TEST_F(Call, WrongArgumentTypesRaise) {
  EXPECT_TRUE(raises([] { run({w("call"), i(1)}); }, ErrorCategory::script,
                     script_error::expect_arg));
  EXPECT_TRUE(raises([] { run({call_with({"output"}), s("true"), i(1)}); },
                     ErrorCategory::script, script_error::expect_arg));
}

}  // namespace
}  // namespace zel::test

// The console on a pseudo-terminal that does not answer the cursor query: the title, the
// prompt, lines echoed by the line editor and kept in the history, hidden input shown as "*"
// and not kept, the terminal's size, and Ctrl-D on an empty line ending the console as quit
// does.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// A prompt as the line editor draws it: the rest of the screen blanked, then the prompt.
constexpr const char* kPrompt = "\x1B[J>> ";

class ConsoleTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zel-terminal-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    struct winsize size {};
    size.ws_col = 100;
    size.ws_row = 40;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      setenv("HOME", dir_.c_str(), 1);
      setenv("APPDATA", dir_.c_str(), 1);
      char* argv[] = {const_cast<char*>(ZEL_BINARY), nullptr};
      execv(ZEL_BINARY, argv);
      _exit(127);
    }
  }
  void TearDown() override {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(fd_);
    const std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // Reads the terminal until its output since the last call holds `text` (or 20 s pass);
  // answers that output.
  std::string until(const std::string& text) {
    std::string seen;
    for (int waited = 0; seen.find(text) == std::string::npos && waited < 200; ) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) {
        ++waited;
        continue;
      }
      char buffer[1024];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    return seen;
  }
  void type(const std::string& keys) {
    ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  int status() {
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string dir_;
  pid_t pid_ = -1;
  int fd_ = -1;
  bool ended_ = false;
};

TEST_F(ConsoleTerminal, PromptEchoHistoryHiddenInputAndEndOfFile) {
  const std::string start = until(kPrompt);
  EXPECT_EQ(start.rfind("\x1B]0;Zel Console\x07--== Zel 0.1.0 ==-- \r\n", 0), 0u) << start;
  type("1 + 2\n");
  EXPECT_NE(until(kPrompt).find("1 + 2"), std::string::npos);  // echoed by the editor
  type("[1\n");
  EXPECT_NE(until("\x1B[J[    ").find("[1\r"), std::string::npos);
  type("2]\n");
  until(kPrompt);
  type("x: ask/hide \"pw: \"\n");
  until("\x1B[Jpw: ");  // the prompt, not the echo of the line that asks
  type("secret\n");
  const std::string hidden = until(kPrompt);
  EXPECT_EQ(hidden.find("secret"), hidden.find("== \"secret\"") + 4) << hidden;  // no echo
  EXPECT_NE(hidden.find("******"), std::string::npos) << hidden;
  EXPECT_NE(hidden.find("== \"secret\""), std::string::npos) << hidden;
  type("system/console/size\n");
  EXPECT_NE(until(kPrompt).find("== 100x40"), std::string::npos);
  type("\x04");  // Ctrl-D on an empty line
  EXPECT_EQ(status(), 0);
  std::ifstream in(dir_ + "/.zel/Zel-Console/console-cfg.zel");
  std::stringstream cfg;
  cfg << in.rdbuf();
  EXPECT_NE(cfg.str().find("history: [\"system/console/size\" {x: ask/hide \"pw: \"} \"2]\" \"[1\" "
                           "\"1 + 2\"]"),
            std::string::npos)
      << cfg.str();
}

TEST_F(ConsoleTerminal, InterruptKeyGivesTheLineQ) {
  until(kPrompt);
  type("length? [1\n");
  until("\x1B[J[    ");
  type("\x03");  // at a continuation prompt "q" joins the pending input
  until("\x1B[J[    ");
  type("]\n");
  EXPECT_NE(until(kPrompt).find("== 2\r\n"), std::string::npos);
  type("\x03");  // at the prompt it quits, saving the configuration
  EXPECT_EQ(status(), 0);
  std::ifstream in(dir_ + "/.zel/Zel-Console/console-cfg.zel");
  std::stringstream cfg;
  cfg << in.rdbuf();
  EXPECT_NE(cfg.str().find("history: [\"]\" \"length? [1\"]"), std::string::npos) << cfg.str();
}

}  // namespace

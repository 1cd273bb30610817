// The zel executable run on script files: what it writes and the status it ends with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
  std::string output;
  int status = -1;
};

class ZelBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zel-binary-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  std::string write_script(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }

  // Runs zel with the arguments in the test's folder, HOME and APPDATA pointing there, and an
  // empty standard input.
  Outcome run(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open("/dev/null", O_RDONLY);
      dup2(in, 0);
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(out[0]);
      close(out[1]);
      if (chdir(dir_.c_str()) != 0) _exit(127);
      setenv("HOME", dir_.c_str(), 1);
      setenv("APPDATA", dir_.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(ZEL_BINARY)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(ZEL_BINARY, argv.data());
      _exit(127);
    }
    close(out[1]);
    Outcome r;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
      r.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
  }

  std::string dir_;
};

TEST_F(ZelBinary, NoScriptAndNoInputPrintsTheBannerAndEndsWithZero) {
  const Outcome r = run({});
  EXPECT_EQ(r.output, "--== Zel 0.1.0 ==-- \nType HELP for starting information. \n\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(ZelBinary, ScriptRunsAfterItsHeaderWithTheBootEnvironment) {
  write_script("s.zel",
               "Zel [Title: \"test\"]\n"
               "print system/platform\n"
               "print mold system/options/args\n"
               "print either 1 + 2 = 3 [\"sum\"] [\"no sum\"]\n");
  const Outcome r = run({"--catch", "s.zel", "x y"});
  EXPECT_EQ(r.output, "Linux\n[\"x y\"]\nsum\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(ZelBinary, FailingScripts) {
  struct Case {
    const char* text;  // null: the script file does not exist
    int status;
    const char* output_start;
  };
  const Case cases[] = {
      {"Zel []\nprint \"before\"\nundefined-word-here\nprint \"not reached\"\n", 1,
       "before\n*** Script Error: undefined-word-here has no value\n"},
      {"Zel []\nx: [1 2\n", 1, "*** Syntax Error: "},
      {"Zel []\nf: func [n] [f n + 1]\nf 1\n", 1, "*** Internal Error: stack overflow\n"},
      {nullptr, 1, "*** Access Error: cannot open: "},
  };
  for (const Case& c : cases) {
    if (c.text) write_script("bad.zel", c.text);
    const Outcome r = run({c.text ? "bad.zel" : "missing.zel"});
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_EQ(r.output.rfind(c.output_start, 0), 0u) << r.output;
    EXPECT_EQ(r.output.find("\nnot reached\n"), std::string::npos);
  }
}

}  // namespace

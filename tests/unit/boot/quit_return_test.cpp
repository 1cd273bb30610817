// quit-return run in the real binary: the status it ends the process with (its low 8 bits) and
// the output printed before it, which must not be lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

struct Outcome {
  std::string output;
  int status = -1;
};

// Runs zel on a script written to a temporary file.
Outcome run_script(const std::string& body) {
  char path[] = "/tmp/zel-quit-return-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  const std::string text = "Zel []\n" + body + "\n";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  Outcome r;
  int out[2];
  if (!written || pipe(out) != 0) {
    unlink(path);
    return r;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    execl(ZEL_BINARY, ZEL_BINARY, path, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    r.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  unlink(path);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

TEST(QuitReturn, EndsWithTheStatusLow8Bits) {
  const struct {
    const char* script;
    int status;
  } cases[] = {
      {"quit-return 0", 0},
      {"quit-return 3", 3},
      {"quit-return 255", 255},
      {"quit-return 256", 0},
      {"quit-return -2", 254},
      {"quit-return 7 print \"not reached\"", 7},
  };
  for (const auto& c : cases) {
    const Outcome r = run_script(c.script);
    EXPECT_EQ(r.status, c.status) << c.script;
    EXPECT_EQ(r.output, "") << c.script;
  }
}

TEST(QuitReturn, OutputPrintedBeforeReachesTheReader) {
  const Outcome r = run_script("prin \"partial\" write-stdout \" line\" quit-return 5");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.output, "partial line");
}

}  // namespace

// Runs the test harness in a child process with its output on a pipe or on a pseudo-terminal
// (raw mode, 80x24, so the bytes read are exactly the bytes written) and collects the output and
// the exit status.
#pragma once
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

namespace zel::test {

struct HarnessRun {
  std::string output;
  int status = -1;  // exit status, or 128 + signal
};

inline int exit_status(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

inline void exec_harness(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(ZEL_HARNESS)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(ZEL_HARNESS, argv.data());
  _exit(127);
}

inline std::string drain(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return out;  // EOF, or EIO once the pty's last writer is gone
    }
  }
}

// Sends `signal` once the harness has written its first line (0: send nothing).
inline HarnessRun run_harness(const std::vector<std::string>& args, int signal = 0) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    exec_harness(args);
  }
  close(fds[1]);
  HarnessRun run;
  if (signal != 0) {
    char c = 0;
    while (c != '\n' && read(fds[0], &c, 1) == 1) run.output += c;
    kill(pid, signal);
  }
  run.output += drain(fds[0]);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = exit_status(status);
  return run;
}

inline HarnessRun run_harness_on_pty(const std::vector<std::string>& args) {
  termios raw{};
  cfmakeraw(&raw);
  winsize size{24, 80, 0, 0};
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, &raw, &size);
  if (pid == 0) exec_harness(args);
  HarnessRun run;
  if (pid < 0) return run;
  run.output = drain(master);
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = exit_status(status);
  return run;
}

}  // namespace zel::test

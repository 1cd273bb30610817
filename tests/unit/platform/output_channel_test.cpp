// The output channel writes everything it is given: partial writes and a full non-blocking pipe
// do not drop bytes; a reader that went away is an error, not a killed process.
#include "platform/output_channel.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/harness/harness_run.h"

namespace zel {
namespace {

TEST(OutputChannel, FullNonBlockingPipeLosesNothing) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  std::string sent(300000, 'x');
  for (std::size_t i = 0; i < sent.size(); i += 997) sent[i] = static_cast<char>('a' + i % 26);
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    while (received.size() < sent.size()) {
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
      if (n < 0) usleep(1000);
    }
  });
  EXPECT_TRUE(platform::write_all(fds[1], sent.data(), sent.size()));
  reader.join();
  EXPECT_EQ(received, sent);
  close(fds[0]);
  close(fds[1]);
}

TEST(OutputChannel, ClosedReaderIsAnErrorNotASignal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[1]);
    test::exec_harness({"typed"});
  }
  close(fds[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(test::exit_status(status), 0);
}

}  // namespace
}  // namespace zel

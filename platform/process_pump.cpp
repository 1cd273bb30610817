// The poll loop over a child's three pipes.
#include "platform/process_pump.h"

#include "platform/deadline.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zel::platform {

namespace {

// Caps each write and sizes the read buffer on the stack (64 KiB per Drain::step call).
constexpr std::size_t kChunk = 65536;

// Errors that mean "try later" rather than the end of the stream.
bool transient(int error) { return error == EINTR || error == EAGAIN || error == EWOULDBLOCK; }

// Setting -1 marks the stream done for the loop condition and for poll, and makes a second call
// harmless.
void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void make_nonblocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Blocks SIGPIPE on this thread for its life and takes away the one the loop raised.
class PipeSignalGuard {
 public:
  // Blocks SIGPIPE, saves the old mask, and notes whether one was already pending, so the
  // destructor consumes only a SIGPIPE raised during the loop.
  PipeSignalGuard() {
    sigemptyset(&pipe_set_);
    sigaddset(&pipe_set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set_, &saved_);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~PipeSignalGuard() {
    if (!was_pending_) {
      const timespec zero{};
      // With a zero timeout this takes pending SIGPIPEs without ever waiting.
      while (sigtimedwait(&pipe_set_, nullptr, &zero) == SIGPIPE) {
      }
    }
    // The mask is restored only after the consuming step, so the consumed signal is not delivered
    // on unblock.
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  PipeSignalGuard(const PipeSignalGuard&) = delete;
  PipeSignalGuard& operator=(const PipeSignalGuard&) = delete;

 private:
  sigset_t pipe_set_{};
  sigset_t saved_{};
  bool was_pending_ = false;
};

struct Feed {
  int fd;
  std::string_view data;
  std::size_t done = 0;

  // Writes at most kChunk bytes from where it stopped. The descriptor is closed on a hard error
  // (such as EPIPE when the child has closed its input) or when every byte is written, which ends
  // the feeding and gives the child end of file.
  void step() {
    const std::size_t count = std::min(kChunk, data.size() - done);
    const ssize_t n = write(fd, data.data() + done, count);
    if (n > 0) done += static_cast<std::size_t>(n);
    if ((n < 0 && !transient(errno)) || done == data.size()) close_fd(fd);
  }
};

struct Drain {
  int fd;
  std::vector<std::uint8_t>* sink;

  // A null sink discards what is read but still drains the pipe, so the child never blocks on it.
  // End of file or a hard error closes the descriptor.
  void step() {
    std::uint8_t chunk[kChunk];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      if (sink != nullptr) sink->insert(sink->end(), chunk, chunk + n);
    } else if (n == 0 || !transient(errno)) {
      close_fd(fd);
    }
  }
};

}  // namespace

bool pump_streams(const PumpStreams& streams) {
  PipeSignalGuard guard;
  const Deadline deadline(streams.timeout_ms);
  bool in_time = true;
  Feed feed{streams.input_fd, streams.input};
  Drain drains[2] = {{streams.output_fd, streams.output}, {streams.error_fd, streams.error}};
  // Empty input is closed at once, so the child sees end of file instead of waiting.
  if (feed.fd >= 0 && feed.data.empty()) close_fd(feed.fd);
  for (int fd : {feed.fd, drains[0].fd, drains[1].fd}) {
    if (fd >= 0) make_nonblocking(fd);
  }
  while (feed.fd >= 0 || drains[0].fd >= 0 || drains[1].fd >= 0) {
    // Closed streams carry fd -1, which poll ignores with revents 0, so the set can always list
    // all three.
    pollfd set[3] = {{feed.fd, POLLOUT, 0}, {drains[0].fd, POLLIN, 0}, {drains[1].fd, POLLIN, 0}};
    const int wait = deadline.left_ms();
    // A wait of 0 means the time is up: the loop stops and the answer is false.
    if (wait == 0) {
      in_time = false;
      break;
    }
    const int ready = poll(set, 3, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      // A poll error other than EINTR ends the loop but leaves in_time true.
      break;
    }
    // Any revents, including POLLHUP or POLLERR, steps the stream, so its read or write meets the
    // end or the error and closes it.
    if (set[0].revents != 0) feed.step();
    for (int k = 0; k < 2; ++k) {
      if (set[k + 1].revents != 0) drains[k].step();
    }
  }
  // Closes whatever is still open after a timeout or a poll error.
  close_fd(feed.fd);
  close_fd(drains[0].fd);
  close_fd(drains[1].fd);
  return in_time;
}

}  // namespace zel::platform

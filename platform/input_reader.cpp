// Standard input's shared reader (input_reader.h).
#include "platform/input_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace zel::platform {

namespace {

enum class ReadState : u8 { open, end_of_file, failed };

ReadState state = ReadState::open;
i32 pending_byte = -1;  // a byte read ahead, or -1

std::atomic<bool> hung_up{false};
static_assert(std::atomic<bool>::is_always_lock_free);  // so the handler may touch it

// The self-pipe that wakes a blocked read: a signal may be handled on another thread than the
// one reading, whose read would then go on blocking.
int wake_pipe[2] = {-1, -1};

void on_hang_up(int) {
  hung_up = true;
  const char byte = 1;
  if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], &byte, 1);
}

void ensure_wake_pipe() {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
}

enum class Wait : u8 { ready, woken, timed_out, extra };

// Waits until standard input can be read (or has ended), the hang-up handler woke the reader,
// `extra` (when not -1) became readable, or timeout_ms passed (-1: never).
Wait wait_input(i32 timeout_ms, int extra) {
  pollfd p[3] = {{0, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}, {extra, POLLIN, 0}};
  for (;;) {
    const int n = poll(p, 3, timeout_ms);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Wait::ready;  // the read will report the failure
    }
    if (n == 0) return Wait::timed_out;
    if (p[1].revents & POLLIN) {
      char drained[16];
      while (read(wake_pipe[0], drained, sizeof drained) > 0) {
      }
      return Wait::woken;
    }
    if (p[0].revents != 0) return Wait::ready;
    return Wait::extra;
  }
}

// One read of standard input into `into`: the count, 0 at its end (the state says which end),
// kInputTimedOut or kInputSignalled.
i32 read_some(u8* into, std::size_t size, i32 timeout_ms, int extra) {
  while (state == ReadState::open) {
    if (hung_up) {
      state = ReadState::failed;
      break;
    }
    const Wait wait = wait_input(timeout_ms, extra);
    if (wait == Wait::timed_out) return kInputTimedOut;
    if (wait == Wait::extra) return kInputSignalled;
    if (wait == Wait::woken) continue;
    const ssize_t n = read(0, into, size);
    if (n > 0) return static_cast<i32>(n);
    if (n == 0) {
      state = ReadState::end_of_file;
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      state = ReadState::failed;
    }
  }
  return 0;
}

}  // namespace

i32 read_input_byte(i32 timeout_ms, int signal_fd) {
  if (pending_byte >= 0) {
    const i32 b = pending_byte;
    pending_byte = -1;
    return b;
  }
  u8 byte = 0;
  const i32 n = read_some(&byte, 1, timeout_ms, signal_fd);
  if (n == 1) return byte;
  return n == 0 ? kInputEnded : n;
}

void keep_input_byte(u8 byte) { pending_byte = byte; }

i32 read_input(u8* into, i32 size) {
  const HangUpWatch watch;
  if (size <= 0) return 0;
  if (pending_byte >= 0) {
    into[0] = static_cast<u8>(pending_byte);
    pending_byte = -1;
    return 1;
  }
  const i32 n = read_some(into, static_cast<std::size_t>(size), -1, -1);
  return n > 0 ? n : 0;
}

i32 read_input_now(u8* into, i32 size) {
  if (size <= 0) return 0;
  if (pending_byte >= 0) {
    into[0] = static_cast<u8>(pending_byte);
    pending_byte = -1;
    return 1;
  }
  const i32 n = read_some(into, static_cast<std::size_t>(size), 0, -1);
  return n > 0 ? n : 0;
}

void wait_for_input(i32 timeout_ms, int signal_fd) {
  if (pending_byte >= 0) return;
  if (input_ended_q()) {
    poll(nullptr, 0, timeout_ms);
    return;
  }
  ensure_wake_pipe();
  wait_input(timeout_ms, signal_fd);
}

bool input_ended_q() { return state != ReadState::open && pending_byte < 0; }
bool input_failed_q() { return state == ReadState::failed; }

HangUpWatch::HangUpWatch() {
  ensure_wake_pipe();
  struct sigaction action {};
  action.sa_handler = &on_hang_up;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, &saved_);
}

HangUpWatch::~HangUpWatch() { sigaction(SIGHUP, &saved_, nullptr); }

}  // namespace zel::platform

// Reading standard input as UTF-8 text (stdin_reader.h).
#include "console/stdin_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "datatypes/string.h"
#include "runtime/utf8_decoder.h"

namespace zel::terminal {

namespace {

enum class ReadState : u8 { open, end_of_file, failed };

ReadState state = ReadState::open;
i32 pending_byte = -1;  // a byte read ahead, or -1

std::atomic<bool> hung_up{false};
static_assert(std::atomic<bool>::is_always_lock_free);  // so the handlers may touch them

// The self-pipe that wakes a blocked read: a signal may be handled on another thread than the
// one reading, whose read would then go on blocking.
int wake_pipe[2] = {-1, -1};

void wake() {
  const char byte = 1;
  if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], &byte, 1);
}
void on_hang_up(int) {
  hung_up = true;
  wake();
}

void ensure_wake_pipe() {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
}

// While a read blocks, a hang-up ends the input instead of the process, so the console can end
// as at the end of its input. Outside reads the process's own handler stays in charge.
class HangUpWatch {
 public:
  HangUpWatch() {
    ensure_wake_pipe();
    struct sigaction action {};
    action.sa_handler = &on_hang_up;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, &saved_);
  }
  ~HangUpWatch() { sigaction(SIGHUP, &saved_, nullptr); }
  HangUpWatch(const HangUpWatch&) = delete;
  HangUpWatch& operator=(const HangUpWatch&) = delete;

 private:
  struct sigaction saved_ {};
};

enum class Wait : u8 { ready, woken, timed_out, extra };

// Waits until standard input can be read (or has ended), a watched signal came (woken: its
// flag tells which), `extra` (when not -1) became readable, or timeout_ms passed (-1: never).
Wait wait_input(i32 timeout_ms = -1, int extra = -1) {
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

// A hang-up ends the input.
bool hung_up_q() {
  if (hung_up) state = ReadState::failed;
  return hung_up;
}

// One read of standard input into `into`; 0 at its end (the state says which end).
i32 read_some(u8* into, std::size_t size) {
  while (state == ReadState::open) {
    if (hung_up_q() || wait_input() == Wait::woken) continue;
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

// One byte, or -1 once the input has ended.
i32 read_byte() {
  if (pending_byte >= 0) {
    const i32 b = pending_byte;
    pending_byte = -1;
    return b;
  }
  u8 byte = 0;
  const i32 n = read_some(&byte, 1);
  return n == 1 ? byte : -1;
}

// The next character; -1 at the end of the input.
i32 read_utf8_char() {
  const i32 lead = read_byte();
  if (lead < 0x80) return lead;  // ASCII or the end
  const i32 size = unicode::utf8_char_size(static_cast<u8>(lead));
  if (size == 0 || lead >= 0xF8) return kReplacement;
  u8 bytes[4] = {static_cast<u8>(lead), 0, 0, 0};
  for (i32 i = 1; i < size; ++i) {
    const i32 b = read_byte();
    if (b < 0) return kReplacement;
    if ((b & 0xC0) != 0x80) {
      pending_byte = b;
      return kReplacement;
    }
    bytes[i] = static_cast<u8>(b);
  }
  i32 cp = -1;
  unicode::fast_decode_utf8_char(bytes, bytes + size, cp);
  return cp < 0 ? static_cast<i32>(kReplacement) : cp;
}

}  // namespace

LineEnd stdin_readline(Cell* line) {
  const HangUpWatch watch;
  for (;;) {
    const i32 c = read_utf8_char();
    if (c == '\n') return LineEnd::line_feed;
    if (c < 0) return state == ReadState::failed ? LineEnd::failed : LineEnd::end_of_file;
    string::append_char_to(line, static_cast<u32>(c));
  }
}

i32 read_key_byte(i32 timeout_ms, int signal_fd) {
  const HangUpWatch watch;
  if (pending_byte >= 0) return read_byte();
  while (state == ReadState::open) {
    if (hung_up_q()) break;
    const Wait wait = wait_input(timeout_ms, signal_fd);
    if (wait == Wait::timed_out) return kKeyTimedOut;
    if (wait == Wait::extra) return kKeySignalled;
    if (wait == Wait::woken) continue;
    u8 byte = 0;
    const ssize_t n = read(0, &byte, 1);
    if (n == 1) return byte;
    if (n == 0) {
      state = ReadState::end_of_file;
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      state = ReadState::failed;
    }
  }
  return kKeyInputEnded;
}

i32 read_data(u8* into, i32 size) {
  const HangUpWatch watch;
  if (size <= 0) return 0;
  if (pending_byte >= 0) {
    into[0] = static_cast<u8>(pending_byte);
    pending_byte = -1;
    return 1;
  }
  const i32 n = read_some(into, static_cast<std::size_t>(size));
  return n > 0 ? n : 0;
}

bool input_ended_q() { return state != ReadState::open && pending_byte < 0; }

}  // namespace zel::terminal

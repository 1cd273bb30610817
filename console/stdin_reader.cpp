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

// What a read answers when the interrupt key ended it (never a byte, never the end).
constexpr i32 kInterrupted = -2;

std::atomic<bool> hung_up{false};
std::atomic<bool> interrupted{false};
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
void on_interrupt(int) {
  interrupted = true;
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

// Waits until standard input can be read (or has ended); false when a watched signal came
// first (its flag tells which).
bool wait_input() {
  pollfd p[2] = {{0, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
  for (;;) {
    if (poll(p, wake_pipe[0] >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      return true;  // the read will report the failure
    }
    if (wake_pipe[0] >= 0 && (p[1].revents & POLLIN)) {
      char drained[16];
      while (read(wake_pipe[0], drained, sizeof drained) > 0) {
      }
      return false;
    }
    return true;
  }
}

// Whether a watched signal ends the read: an interrupt ends the line, a hang-up the input.
bool signalled() {
  if (hung_up) state = ReadState::failed;
  return interrupted || hung_up;
}

// One read of standard input into `into`; 0 at its end (the state says which end), or
// kInterrupted.
i32 read_some(u8* into, std::size_t size) {
  while (state == ReadState::open) {
    if (signalled() || !wait_input()) {
      if (interrupted) return kInterrupted;
      continue;
    }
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

// One byte, or -1 once the input has ended, or kInterrupted.
i32 read_byte() {
  if (pending_byte >= 0) {
    const i32 b = pending_byte;
    pending_byte = -1;
    return b;
  }
  u8 byte = 0;
  const i32 n = read_some(&byte, 1);
  return n == 1 ? byte : n == kInterrupted ? kInterrupted : -1;
}

// The next character; below 0 at the end of the input or for the interrupt key.
i32 read_utf8_char() {
  const i32 lead = read_byte();
  if (lead < 0x80) return lead;  // ASCII, the end, or an interrupt
  const i32 size = unicode::utf8_char_size(static_cast<u8>(lead));
  if (size == 0 || lead >= 0xF8) return kReplacement;
  u8 bytes[4] = {static_cast<u8>(lead), 0, 0, 0};
  for (i32 i = 1; i < size; ++i) {
    const i32 b = read_byte();
    if (b == kInterrupted) return kInterrupted;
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
    if (c == kInterrupted) return LineEnd::interrupted;
    if (c < 0) return state == ReadState::failed ? LineEnd::failed : LineEnd::end_of_file;
    string::append_char_to(line, static_cast<u32>(c));
  }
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

InterruptKey::InterruptKey() {
  ensure_wake_pipe();
  struct sigaction action {};
  action.sa_handler = &on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &saved_);
}

InterruptKey::~InterruptKey() {
  sigaction(SIGINT, &saved_, nullptr);
  interrupted = false;
}

bool input_ended_q() { return state != ReadState::open && pending_byte < 0; }

}  // namespace zel::terminal

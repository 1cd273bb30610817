// Reading standard input as UTF-8 text (stdin_reader.h).
#include "console/stdin_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "datatypes/string.h"
#include "runtime/utf8_decoder.h"

namespace zel::terminal {

namespace {

enum class ReadState : u8 { open, end_of_file, failed };

ReadState state = ReadState::open;
i32 pending_byte = -1;  // a byte read ahead, or -1

volatile std::sig_atomic_t hung_up = 0;

void on_hang_up(int) { hung_up = 1; }

// While a read blocks, a hang-up ends the input instead of the process, so the console can end
// as at the end of its input. Outside reads the process's own handler stays in charge.
class HangUpWatch {
 public:
  HangUpWatch() {
    struct sigaction action {};
    action.sa_handler = &on_hang_up;  // no SA_RESTART: the blocked read returns EINTR
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, &saved_);
  }
  ~HangUpWatch() { sigaction(SIGHUP, &saved_, nullptr); }
  HangUpWatch(const HangUpWatch&) = delete;
  HangUpWatch& operator=(const HangUpWatch&) = delete;

 private:
  struct sigaction saved_ {};
};

// Waits until standard input can be read (a non-blocking descriptor answers EAGAIN at once).
bool wait_readable() {
  pollfd p{0, POLLIN, 0};
  for (;;) {
    if (poll(&p, 1, -1) >= 0) return true;
    if (errno != EINTR || hung_up) return false;
  }
}

// One byte, or -1 once the input has ended.
i32 read_byte() {
  if (pending_byte >= 0) {
    const i32 b = pending_byte;
    pending_byte = -1;
    return b;
  }
  while (state == ReadState::open) {
    u8 byte = 0;
    const ssize_t n = read(0, &byte, 1);
    if (n == 1) return byte;
    if (n == 0) {
      state = ReadState::end_of_file;
    } else if (errno == EINTR && !hung_up) {
      continue;
    } else if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_readable()) {
      continue;
    } else {
      state = ReadState::failed;
    }
  }
  return -1;
}

i32 read_utf8_char_unwatched() {
  const i32 lead = read_byte();
  if (lead < 0x80) return lead;  // ASCII, or the end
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

i32 read_utf8_char() {
  const HangUpWatch watch;
  return read_utf8_char_unwatched();
}

LineEnd stdin_readline(Cell* line) {
  const HangUpWatch watch;
  for (;;) {
    const i32 c = read_utf8_char_unwatched();
    if (c == '\n') return LineEnd::line_feed;
    if (c < 0) return state == ReadState::failed ? LineEnd::failed : LineEnd::end_of_file;
    string::append_char_to(line, static_cast<u32>(c));
  }
}

i32 read_data(u8* into, i32 size) {
  const HangUpWatch watch;
  i32 count = 0;
  if (pending_byte >= 0 && size > 0) {
    into[count++] = static_cast<u8>(pending_byte);
    pending_byte = -1;
  }
  while (count == 0 && size > 0 && state == ReadState::open) {
    const ssize_t n = read(0, into, static_cast<std::size_t>(size));
    if (n > 0) {
      count = static_cast<i32>(n);
    } else if (n == 0) {
      state = ReadState::end_of_file;
    } else if (errno == EINTR && !hung_up) {
      continue;
    } else if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_readable()) {
      continue;
    } else {
      state = ReadState::failed;
    }
  }
  return count;
}

bool input_ended_q() { return state != ReadState::open && pending_byte < 0; }

}  // namespace zel::terminal

// The output descriptor, its terminal flag, the 1 KB output buffer and the tail of the output's
// last line.
#include "platform/output_channel.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zel::platform {

namespace {

// Fixed size of the output buffer; a write larger than this bypasses it.
constexpr std::size_t kBufferSize = 1024;

// Starts as 1, so bytes written before init_console_output still go to standard output, while
// terminal stays false until then.
int fd_out = 1;
bool terminal = false;
char buffer[kBufferSize];
// Number of bytes waiting in buffer, from 0 up to kBufferSize.
std::size_t used = 0;

// The bytes after the last line feed or carriage return, the latest kTailSize of them.
constexpr std::size_t kTailSize = 512;
char tail[kTailSize];
std::size_t tail_used = 0;

// Scans backward for the last line feed or carriage return; when one is found, the old tail is
// dropped and only the bytes after it count. Example: tail "ab" and input "x\nyz" give tail "yz".
// If 512 or more bytes remain, only their last 512 are kept; otherwise the oldest tail bytes are
// shifted out to make room.
void track_tail(const char* bytes, std::size_t size) {
  for (std::size_t i = size; i > 0; --i) {
    if (bytes[i - 1] == '\n' || bytes[i - 1] == '\r') {
      tail_used = 0;
      bytes += i;
      size -= i;
      break;
    }
  }
  if (size >= kTailSize) {
    std::memcpy(tail, bytes + size - kTailSize, kTailSize);
    tail_used = kTailSize;
    return;
  }
  if (tail_used + size > kTailSize) {
    const std::size_t drop = tail_used + size - kTailSize;
    std::memmove(tail, tail + drop, tail_used - drop);
    tail_used -= drop;
  }
  std::memcpy(tail + tail_used, bytes, size);
  tail_used += size;
}

// Waits without limit until fd can take more bytes; false only on a poll error other than EINTR.
bool wait_writable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  while (poll(&p, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

// Flushes first, so bytes buffered for the previous descriptor reach that descriptor and not the
// new one.
void init_console_output(int fd) {
  flush_output();
  fd_out = fd;
  terminal = isatty(fd) == 1;
}

bool stdout_is_terminal() { return terminal; }
int output_fd() { return fd_out; }

bool write_all(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    // A write that returns 0 falls to the last branch and counts as a failure, which keeps the
    // loop from spinning.
    const ssize_t n = write(fd, p, size);
    if (n > 0) {
      p += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_writable(fd)) return false;
    } else {
      return false;
    }
  }
  return true;
}

void flush_output() {
  if (used == 0) return;
  // The result is ignored and the buffer is emptied anyway, so after a real error those bytes are
  // lost.
  write_all(fd_out, buffer, used);
  used = 0;
}

// The tail is tracked before buffering. When the bytes do not fit in the room left, the buffer is
// flushed first, which keeps the order. Example: with used 1000, 30 bytes flush the buffer and are
// then copied in; 2000 bytes flush it and are written directly.
void out_bytes(const char* bytes, std::size_t size) {
  track_tail(bytes, size);
  if (size > kBufferSize - used) {
    flush_output();
    if (size > kBufferSize) {
      write_all(fd_out, bytes, size);
      return;
    }
  }
  std::memcpy(buffer + used, bytes, size);
  used += size;
}

void out_byte(u8 byte) {
  const char c = static_cast<char>(byte);
  track_tail(&c, 1);
  // Flushes only when full, so there is always room for the byte.
  if (used == kBufferSize) flush_output();
  buffer[used++] = static_cast<char>(byte);
}

std::string_view line_tail() { return {tail, tail_used}; }

}  // namespace zel::platform

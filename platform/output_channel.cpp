// The output descriptor, its terminal flag and the 1 KB output buffer.
#include "platform/output_channel.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zel::platform {

namespace {

constexpr std::size_t kBufferSize = 1024;

int fd_out = 1;
bool terminal = false;
char buffer[kBufferSize];
std::size_t used = 0;

bool wait_writable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  while (poll(&p, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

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
  write_all(fd_out, buffer, used);
  used = 0;
}

void out_bytes(const char* bytes, std::size_t size) {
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
  if (used == kBufferSize) flush_output();
  buffer[used++] = static_cast<char>(byte);
}

}  // namespace zel::platform

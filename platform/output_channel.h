// The output channel: the one descriptor all runtime text goes to (standard output), whether it
// is a terminal (decided once at start-up), and the byte buffer in front of it.
//
// Every printer empties the buffer before it returns, so no output is held back between calls.
// Writes loop until every byte is written, retrying on EINTR and waiting out EAGAIN; only a real
// error (EPIPE, EIO, ...) drops the rest of that write. SIGPIPE is ignored by the fault set-up.
#pragma once
#include <cstddef>
#include <string_view>

#include "runtime/arena.h"

namespace zel::platform {

// Takes `fd` as the output and decides once whether it is a terminal.
void init_console_output(int fd = 1);
bool stdout_is_terminal();
int output_fd();

// Writes all `size` bytes to fd; false when a real error stopped it.
bool write_all(int fd, const void* data, std::size_t size);

// The output buffer: appended bytes go out when it fills and on flush_output.
void out_bytes(const char* bytes, std::size_t size);
void out_byte(u8 byte);
void flush_output();

// The bytes of the output buffer's writes since the last line feed or carriage return (at most
// the latest 512): where a prompt starts when the terminal does not report its cursor.
std::string_view line_tail();

}  // namespace zel::platform

// Reading a file's content, whole or in part, and cutting text into lines.
//
// A regular file is read from its reported size; a file whose size the system reports as 0
// (pipes, standard input, procfs files) is read to its end. `/seek` past the end reads nothing.
// Content of more than kMaxContentBytes (after /seek and /part) is refused, never cut.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/io_status.h"

namespace zel::simple_io {

struct ReadResult {
  IoStatus status = IoStatus::ok;
  std::vector<std::uint8_t> bytes;  // empty unless status is ok
};

// Where a read puts the bytes it keeps: given their count (at most; a file may shrink while it
// is read), it answers room for that many. A file of reported size is read straight into that
// room; one without is read to its end first and then copied there once. The room must stay put
// until the read returns; the destination may throw, which ends the read (the file is closed).
using Destination = std::function<std::uint8_t*(std::size_t count)>;

struct ReadCount {
  IoStatus status = IoStatus::ok;
  std::size_t count = 0;  // bytes stored at the destination
};

// The bytes of the file at path (part and offset as for read_file) stored at the destination,
// which is asked exactly once when the status is ok (for 0 bytes when there is nothing to read)
// and at most once otherwise; what it holds after a failure means nothing.
ReadCount read_file_into(std::string_view path, std::int64_t part, std::int64_t offset,
                         const Destination& to);

// The bytes of the file at path. part < 0 and offset < 0 mean absent (offset is /seek); part 0
// reads nothing; offset skips that many bytes from the start; part keeps at most that many bytes
// after it.
ReadResult read_file(std::string_view path, std::int64_t part, std::int64_t offset);

// The bytes of an open descriptor read to its end (or to its limit), as read: one chunk per
// buffer. At most `limit` bytes are kept (then the read stops); status io_error when a read
// fails. With refuse_more, data past the limit gives status too_large instead. The chunks grow
// as they are filled, so an endless source (a device, a pipe) holds no more than the limit
// before it is refused. A file without a reported size is read through this.
struct Chunks {
  IoStatus status = IoStatus::ok;
  std::vector<std::vector<std::uint8_t>> parts;
  std::uint64_t total = 0;
};
Chunks read_chunks(int fd, std::int64_t limit, bool refuse_more);

// Lines of UTF-8 text: cut at every LF, a CR just before an LF dropped, an empty piece kept as an
// empty line, text after the last LF a last line; a final LF adds no empty line.
std::vector<std::string> split_lines(std::string_view bytes);

}  // namespace zel::simple_io

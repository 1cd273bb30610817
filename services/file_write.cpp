// Opening, positioning and writing for the two write forms.
#include "services/file_write.h"

#include "platform/file_io.h"
#include "platform/output_channel.h"

namespace zel::simple_io {

namespace {

// An open, positioned descriptor for the target, or -1.
int open_target(const WriteTarget& target) {
  // No path means standard output: the runtime's buffered text is flushed first so these bytes
  // follow it in order, and close_target leaves this descriptor open.
  if (!target.path) {
    platform::flush_output();
    return platform::output_fd();
  }
  int mode = kWrite;
  if (target.append) mode |= kAppend;
  if (target.offset >= 0) mode |= kSeek;
  const int fd = open_file(*target.path, mode);
  if (fd < 0) return -1;
  // An offset of 0 needs no seek; append moves to the end after any seek.
  const bool placed =
      (target.offset <= 0 || seek(fd, target.offset)) && (!target.append || seek_end(fd));
  // A descriptor that cannot be placed is closed and reported as cannot_open.
  if (!placed) {
    close_file(fd);
    return -1;
  }
  return fd;
}

void close_target(const WriteTarget& target, int fd) {
  if (target.path) close_file(fd);
}

bool put(int fd, std::string_view bytes) {
  return bytes.empty() || write_data(fd, bytes.data(), bytes.size()) >= 0;
}

}  // namespace

IoStatus write_file(const WriteTarget& target, std::string_view bytes, bool newline) {
  const int fd = open_target(target);
  if (fd < 0) return IoStatus::cannot_open;
  // The LF is written only after the bytes succeed.
  const bool written = put(fd, bytes) && (!newline || put(fd, "\n"));
  close_target(target, fd);
  return written ? IoStatus::ok : IoStatus::io_error;
}

IoStatus write_lines(const WriteTarget& target, const std::vector<std::string>& lines) {
  const int fd = open_target(target);
  if (fd < 0) return IoStatus::cannot_open;
  bool written = true;
  for (const std::string& line : lines) {
    // The first failed write stops the loop; lines already written stay.
    written = put(fd, line) && put(fd, "\n");
    if (!written) break;
  }
  close_target(target, fd);
  return written ? IoStatus::ok : IoStatus::io_error;
}

}  // namespace zel::simple_io

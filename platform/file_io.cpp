// POSIX descriptors behind the file handles of the host layer.
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_names.h"
#include "platform/output_channel.h"

namespace zel::simple_io {

namespace {

// Any mode holding kRead opens read-only, and its other bits are ignored. Otherwise the file is
// opened for writing and created when missing. It is truncated only when neither kAppend nor kSeek
// is set, so kWrite alone empties an existing file.
int open_flags(int mode) {
  if ((mode & kRead) != 0) return O_RDONLY;
  int flags = O_WRONLY | O_CREAT;
  if ((mode & (kAppend | kSeek)) == 0) flags |= O_TRUNC;
  return flags;
}

}  // namespace

int open_file(std::string_view path, int mode) {
  // An empty converted path is refused here rather than passed to open.
  const auto os_path = platform::os_from_name(path);
  if (!os_path || os_path->empty()) return -1;
  int fd;
  // Opening is retried while a signal interrupts it, so EINTR never shows up as a failed open.
  do {
    fd = open(os_path->c_str(), open_flags(mode) | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat info {};
  // POSIX lets a directory be opened read-only, so the descriptor is checked after opening. A
  // directory is closed again and reported as -1.
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

std::int64_t file_size_q(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return -1;
  if (!S_ISREG(info.st_mode)) return 0;
  return info.st_size;
}

bool seek(int fd, std::int64_t offset) {
  // A negative offset is refused before it reaches lseek.
  return offset >= 0 && lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool seek_end(int fd) { return lseek(fd, 0, SEEK_END) >= 0; }

std::int64_t read_data(int fd, void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t n = read(fd, buffer, count);
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

std::int64_t write_data(int fd, const void* buffer, std::size_t count) {
  return platform::write_all(fd, buffer, count) ? static_cast<std::int64_t>(count) : -1;
}

void close_file(int fd) {
  // A negative descriptor is ignored, so the -1 from a failed open_file can be passed here.
  if (fd >= 0) close(fd);
}

bool file_exists_q(std::string_view path) {
  const auto os_path = platform::os_from_name(path);
  struct stat info {};
  return os_path && !os_path->empty() && stat(os_path->c_str(), &info) == 0;
}

bool make_dir(std::string_view path) {
  const auto os_path = platform::os_from_name(path);
  return os_path && !os_path->empty() && mkdir(os_path->c_str(), 0777) == 0;
}

}  // namespace zel::simple_io

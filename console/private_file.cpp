// Replacing a private file in one step (private_file.h).
#include "console/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zel::terminal {

namespace {

// Loops because write may store fewer bytes than asked; a call cut short by a signal (EINTR) is
// retried, and any other error or a zero-byte write gives false.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool replace_private_file(const std::string& path, std::string_view bytes) {
  // mkstemp rewrites the X's in place, so the name is built in a writable, NUL-terminated buffer:
  // the target path followed by ".XXXXXX", in the target's folder.
  std::vector<char> temp(path.begin(), path.end());
  for (const char c : std::string_view(".XXXXXX")) temp.push_back(c);
  temp.push_back('\0');
  const int fd = mkstemp(temp.data());  // created with mode 0600
  if (fd < 0) return false;
  // fsync runs before the rename, so the bytes are on disk before the target's name points at
  // them; && stops at the first step that fails.
  const bool written = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && write_all(fd, bytes) &&
                       fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (written && closed && std::rename(temp.data(), path.c_str()) == 0) return true;
  // Any failure removes the temporary file and leaves the target untouched.
  unlink(temp.data());
  return false;
}

}  // namespace zel::terminal

// Owner-only folders and whole-file replacement (see private_files.h).
#include "platform/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/output_channel.h"

namespace zel::platform {

namespace {

// True only when the path exists and is a folder; stat follows symbolic links.
bool folder_q(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "a/b" gives "a", "/x" gives "/", and "x" gives ".". This keeps the temporary file beside its
// target, so the rename stays within one file system.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

bool make_private_dirs(const std::string& path) {
  if (path.empty()) return false;
  // Each prefix ending before a slash, then the whole path: parents first.
  std::size_t from = path.front() == '/' ? 1 : 0;
  while (true) {
    const std::size_t slash = path.find('/', from);
    const std::string prefix = path.substr(0, slash);
    // An existing entry is accepted only when it is a folder; its mode is left unchanged.
    if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 &&
        (errno != EEXIST || !folder_q(prefix))) {
      return false;
    }
    // A trailing slash ends the loop early. Example: "a/b/" makes "a", then "a/b", and stops
    // without trying "a/b/".
    if (slash == std::string::npos || slash + 1 >= path.size()) return true;
    from = slash + 1;
  }
}

bool write_private_file(const std::string& path, std::string_view bytes) {
  std::string temp = folder_of(path) + "/.part-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  // mkostemp rewrites the XXXXXX in place, which is why the name is copied into a writable,
  // NUL-terminated buffer.
  const int fd = mkostemp(name.data(), O_CLOEXEC);  // made 0600
  if (fd < 0) return false;
  // fsync comes before the rename, so the content is on disk before the name points at it.
  const bool written = write_all(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (written && closed && rename(name.data(), path.c_str()) == 0) return true;
  // Any failure after the temporary file exists ends here and removes it.
  unlink(name.data());
  return false;
}

}  // namespace zel::platform

// Directory listing, delete, rename without replacing, dates and sizes over POSIX calls.
#include "services/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/file_io.h"
#include "platform/os_names.h"

namespace zel::simple_io {

namespace {

// An empty converted path counts as a failure, the same as one that cannot be converted.
std::optional<std::string> os_path_of(std::string_view path) {
  auto os_path = platform::os_from_name(path);
  if (os_path && os_path->empty()) return std::nullopt;
  return os_path;
}

// A symbolic link or unknown type is resolved with fstatat relative to the open directory,
// following links, so a link to a directory is listed as a directory.
bool is_directory(int dir_fd, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  return fstatat(dir_fd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

// True only for "." and ".."; names such as ".profile" are kept.
bool is_dot_entry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Rename where the kernel or file system lacks the no-replace flag: a hard link fails when the
// target exists, atomically; a directory (or a file system without links) is checked first.
bool rename_fallback(const char* from, const char* to) {
  // The link comes first so that an existing target makes it fail. If the source cannot then be
  // removed, the new link is undone and false is returned.
  if (link(from, to) == 0) {
    if (unlink(from) == 0) return true;
    unlink(to);
    return false;
  }
  if (errno == EEXIST) return false;
  struct stat info {};
  // When no link can be made, the rename goes ahead only if lstat reports that the target does not
  // exist; any other lstat result gives false.
  if (lstat(to, &info) == 0 || errno != ENOENT) return false;
  return std::rename(from, to) == 0;
}

}  // namespace

// Judges by spelling alone: true for "a/", ".", "..", "x/." and "x/..", false for "a.", "a.." and
// "...".
bool dir_q(std::string_view path) {
  const std::size_t n = path.size();
  if (n == 0) return false;
  const char c = path[n - 1];
  if (c == '/') return true;
  if (c != '.') return false;
  if (n == 1 || path[n - 2] == '/') return true;
  return path[n - 2] == '.' && (n == 2 || path[n - 3] == '/');
}

std::optional<std::vector<std::string>> read_dir(std::string_view path) {
  const auto os_path = os_path_of(path);
  if (!os_path) return std::nullopt;
  const int fd = open(os_path->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return std::nullopt;
  }
  // Sorted on the bare names, before the "/" of directories: "a/" comes before "a-b/".
  std::vector<std::pair<std::string, bool>> entries;
  // Cleared so that, after the loop, a nonzero errno can only come from readdir, which tells an
  // error apart from the end of the directory.
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    if (is_dot_entry(entry->d_name)) continue;
    entries.emplace_back(platform::name_from_os(entry->d_name), is_directory(fd, *entry));
  }
  const bool complete = errno == 0;
  closedir(dir);
  if (!complete) return std::nullopt;
  // Sorting the pairs orders them by bare name, with the directory flag only breaking ties.
  std::sort(entries.begin(), entries.end());
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (auto& [name, directory] : entries) {
    names.push_back(std::move(name));
    if (directory) names.back().push_back('/');
  }
  return names;
}

bool delete_(std::string_view path) {
  const auto os_path = os_path_of(path);
  if (!os_path) return false;
  // The trailing spelling of the path, not the file on disk, decides between rmdir and unlink.
  return (dir_q(path) ? rmdir(os_path->c_str()) : unlink(os_path->c_str())) == 0;
}

bool rename(std::string_view old_path, std::string_view new_path) {
  const auto from = os_path_of(old_path);
  const auto to = os_path_of(new_path);
  if (!from || !to) return false;
  if (renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), RENAME_NOREPLACE) == 0) return true;
  // The fallback runs only when the kernel or file system rejects the call or its flag; EEXIST and
  // every other error answer false.
  if (errno != ENOSYS && errno != EINVAL) return false;
  return rename_fallback(from->c_str(), to->c_str());
}

std::optional<FileDate> query(std::string_view path) {
  const auto os_path = os_path_of(path);
  struct stat info {};
  if (!os_path || stat(os_path->c_str(), &info) != 0) return std::nullopt;
  // A path ending in "/" must name a directory.
  if (path.back() == '/' && !S_ISDIR(info.st_mode)) return std::nullopt;
  std::tm utc{};
  const std::time_t seconds = info.st_mtim.tv_sec;
  if (gmtime_r(&seconds, &utc) == nullptr) return std::nullopt;
  // Truncated to whole milliseconds, then returned in nanoseconds: 123456789 ns becomes 123000000.
  const auto millis = static_cast<std::int32_t>(info.st_mtim.tv_nsec / 1000000);
  return FileDate{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,     utc.tm_hour,
                  utc.tm_min,         utc.tm_sec,     millis * 1000000};
}

std::optional<std::int64_t> size_q(std::string_view path) {
  // Paths spelled as directories have no size.
  if (dir_q(path)) return std::nullopt;
  const int fd = open_file(path, kRead);
  if (fd < 0) return std::nullopt;
  const std::int64_t size = file_size_q(fd);
  close_file(fd);
  if (size < 0) return std::nullopt;
  return size;
}

}  // namespace zel::simple_io

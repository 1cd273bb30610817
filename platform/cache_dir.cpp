// Picks, checks and creates the cache directory.
#include "platform/cache_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/os_names.h"

namespace zel::platform {

namespace {

std::string home_from_passwords() {
  // sysconf gives -1 when the system sets no limit, and a 16384-byte buffer is used then.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  // A failed lookup, no entry for the effective user or an entry without a home gives an empty
  // string, which private_base rejects.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr) {
    return {};
  }
  return found->pw_dir;
}

std::string base_dir() {
  // APPDATA is tried before HOME; a variable set to the empty string counts as unset.
  for (const char* name : {"APPDATA", "HOME"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return home_from_passwords();
}

bool private_base(const std::string& base) {
  struct stat info {};
  return !base.empty() && base.front() == '/' && stat(base.c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode) && (info.st_mode & S_IWOTH) == 0;
}

bool own_directory(const std::string& path) {
  // A new directory is made here with 0700, less the umask; EEXIST leads to inspecting what is
  // there, and any other error gives no directory.
  if (mkdir(path.c_str(), 0700) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat info {};
  // A folder left open to other users' writes is as good as shared: files could be planted in it.
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::optional<std::string> cache_dir() {
  const std::string base = base_dir();
  if (!private_base(base)) return std::nullopt;
  // The base is not empty here, since private_base needs a leading "/"; a base of "/" gives
  // "/.zel/", and "/home/u" gives "/home/u/.zel/".
  const std::string path = base + (base.back() == '/' ? ".zel/" : "/.zel/");
  if (!own_directory(path)) return std::nullopt;
  return name_from_os(path);
}

}  // namespace zel::platform

// File handles of the host layer: open, size, position, read, write and close on POSIX
// descriptors, plus the two path tests (exists, make a directory).
//
// Paths are the language's names (UTF-8, with the escapes of platform/os_names.h) and are POSIX
// paths: relative ones resolve against the current directory, there are no drive letters and no
// separator conversion. A path holding a NUL byte never reaches the OS: it fails like a missing
// file. Every descriptor is opened close-on-exec, so child processes never inherit it.
//
// Directories never open as files: `open_file` refuses them as a system that cannot open
// directories as files would, so `read` and `size?` of a directory fail.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zel::simple_io {

// Open mode bits. Read opens an existing file for reading. Any mode without `kRead` opens for
// writing, creating the file when missing; without `kAppend` or `kSeek` it is also truncated.
inline constexpr int kRead = 1;
inline constexpr int kWrite = 2;
inline constexpr int kAppend = 4;
inline constexpr int kSeek = 8;

// The descriptor, or -1 when the file cannot be opened (missing, a directory, no permission).
int open_file(std::string_view path, int mode);
// Size in bytes (64-bit); 0 for pipes, terminals and files whose size the system does not
// report (procfs); -1 on failure.
std::int64_t file_size_q(int fd);
// Moves the position to `offset` from the start (beyond the end is allowed); false on failure.
bool seek(int fd, std::int64_t offset);
// Moves the position to the end; false on failure.
bool seek_end(int fd);
// Reads up to count bytes, retrying when interrupted: the bytes read (0 at the end), or -1.
std::int64_t read_data(int fd, void* buffer, std::size_t count);
// Writes all count bytes, retrying short writes: count, or -1 when a write fails.
std::int64_t write_data(int fd, const void* buffer, std::size_t count);
void close_file(int fd);

// True when the path names an existing entry of any kind (a dangling link does not exist).
bool file_exists_q(std::string_view path);
// Creates one directory with mode 0777 less the umask; true on success.
bool make_dir(std::string_view path);

}  // namespace zel::simple_io

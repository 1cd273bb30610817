// Directories and whole-entry operations: listing, the directory test on a path's text, delete,
// rename without replacing, the last-write date, the size of a file, and the cache directory.
//
// Names in and out are the language's names (UTF-8 with the escapes of platform/os_names.h), so
// a name that is not valid UTF-8 survives a listing followed by read, rename or delete.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::simple_io {

// True when the text names a directory: it ends in "/", or it is "." or "..", or it ends in
// "/." or "/..". A name without a final separator is not a directory by its text.
bool dir_q(std::string_view path);

// The entries of a directory other than "." and "..", sorted by name in byte order (the file
// system's own order varies between runs and machines), each with "/" appended when it is a
// directory (a link to a directory counts as one); nullopt when the directory cannot be listed.
// "/" lists the root directory.
std::optional<std::vector<std::string>> read_dir(std::string_view path);

// Removes the directory when the text names one (dir_q), else the file; true on success. A
// directory named without its final "/" is not removed.
bool delete_(std::string_view path);

// Renames; never replaces an existing target (false then). True on success.
bool rename(std::string_view old_path, std::string_view new_path);

// The last-write time in UTC, to the millisecond.
struct FileDate {
  std::int32_t year, month, day, hour, minute, second, nanosecond;
};
// nullopt when the entry does not exist, or when the path ends in "/" and is not a directory.
std::optional<FileDate> query(std::string_view path);

// The size of a file in bytes (0 for files whose size the system does not report); nullopt for
// a directory, or a file that does not open for reading.
std::optional<std::int64_t> size_q(std::string_view path);

}  // namespace zel::simple_io

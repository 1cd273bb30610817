// Writing bytes or lines to a file or to standard output.
//
// A plain write replaces the file; `append` adds at its end; an offset (/seek, >= 0) writes over
// the file from there without truncating it (past the end, the gap reads as zero bytes). Line
// ends written here are LF. A target of nullopt is standard output, which is flushed of the
// runtime's own buffered text first and never closed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/io_status.h"

namespace zel::simple_io {

struct WriteTarget {
  std::optional<std::string> path;  // nullopt: standard output
  std::int64_t offset = -1;         // /seek; negative when absent
  bool append = false;
};

// Writes the bytes, then an LF when newline. ok, cannot_open, or io_error when a write failed.
IoStatus write_file(const WriteTarget& target, std::string_view bytes, bool newline);

// Writes each line followed by an LF (/lines with a block).
IoStatus write_lines(const WriteTarget& target, const std::vector<std::string>& lines);

}  // namespace zel::simple_io

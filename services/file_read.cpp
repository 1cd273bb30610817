// Whole and partial file reads, and line splitting.
#include "services/file_read.h"

#include <algorithm>

#include "platform/file_io.h"

namespace zel::simple_io {

namespace {

constexpr std::size_t kChunk = 65536;
constexpr std::size_t kMaxChunk = std::size_t{64} << 20;

// Keeps the bytes from `offset` on, at most `part` of them (negative values: absent).
void cut(std::vector<std::uint8_t>& bytes, std::int64_t part, std::int64_t offset) {
  if (offset > 0) {
    const auto skip = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(offset));
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(skip));
  }
  if (part >= 0 && static_cast<std::uint64_t>(part) < bytes.size()) {
    bytes.resize(static_cast<std::size_t>(part));
  }
}

// A file without a reported size: read through, keeping what /seek and /part select.
ReadResult read_unsized(int fd, std::int64_t part, std::int64_t offset) {
  const std::int64_t skip = std::max<std::int64_t>(offset, 0);
  const std::int64_t keep = part >= 0 ? std::min(part, kMaxContentBytes) : kMaxContentBytes;
  ReadResult result = read_to_end(fd, skip + keep, part < 0);
  if (result.status != IoStatus::ok) return result;
  cut(result.bytes, part, offset);
  return result;
}

ReadResult read_sized(int fd, std::int64_t size, std::int64_t part, std::int64_t offset) {
  if (offset >= 0) {
    if (offset >= size) return {};
    if (!seek(fd, offset)) return ReadResult{IoStatus::io_error, {}};
    size -= offset;
  }
  if (part >= 0 && part < size) size = part;
  if (size > kMaxContentBytes) return ReadResult{IoStatus::too_large, {}};
  ReadResult result;
  result.bytes.resize(static_cast<std::size_t>(size));
  std::size_t filled = 0;
  while (filled < result.bytes.size()) {
    const std::int64_t n =
        read_data(fd, result.bytes.data() + filled, result.bytes.size() - filled);
    if (n < 0) return ReadResult{IoStatus::io_error, {}};
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  result.bytes.resize(filled);
  return result;
}

}  // namespace

ReadResult read_to_end(int fd, std::int64_t limit, bool refuse_more) {
  const auto cap = static_cast<std::uint64_t>(std::max<std::int64_t>(limit, 0));
  std::vector<std::vector<std::uint8_t>> chunks;
  std::uint64_t total = 0;
  std::size_t chunk = kChunk;
  bool ended = false;
  while (!ended && total < cap) {
    chunks.emplace_back(static_cast<std::size_t>(std::min<std::uint64_t>(chunk, cap - total)));
    std::vector<std::uint8_t>& c = chunks.back();
    std::size_t filled = 0;
    while (filled < c.size()) {
      const std::int64_t n = read_data(fd, c.data() + filled, c.size() - filled);
      if (n < 0) return ReadResult{IoStatus::io_error, {}};
      if (n == 0) {
        ended = true;
        break;
      }
      filled += static_cast<std::size_t>(n);
    }
    c.resize(filled);
    total += filled;
    if (chunk < kMaxChunk) chunk *= 2;
  }
  if (!ended && refuse_more) {
    std::uint8_t probe = 0;
    const std::int64_t n = read_data(fd, &probe, 1);
    if (n < 0) return ReadResult{IoStatus::io_error, {}};
    if (n > 0) return ReadResult{IoStatus::too_large, {}};
  }
  ReadResult result;
  result.bytes.reserve(static_cast<std::size_t>(total));
  for (const auto& c : chunks) result.bytes.insert(result.bytes.end(), c.begin(), c.end());
  return result;
}

ReadResult read_file(std::string_view path, std::int64_t part, std::int64_t offset) {
  const int fd = open_file(path, kRead);
  if (fd < 0) return ReadResult{IoStatus::cannot_open, {}};
  ReadResult result;
  const std::int64_t size = file_size_q(fd);
  if (size < 0) {
    result.status = IoStatus::io_error;
  } else if (part != 0) {
    result = size == 0 ? read_unsized(fd, part, offset) : read_sized(fd, size, part, offset);
  }
  close_file(fd);
  return result;
}

std::vector<std::string> split_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    std::size_t stop = end;
    if (lf != std::string_view::npos && stop > start && bytes[stop - 1] == '\r') --stop;
    lines.emplace_back(bytes.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace zel::simple_io

// Whole and partial file reads, and line splitting.
#include "services/file_read.h"

#include <algorithm>
#include <cstring>

#include "platform/file_io.h"

namespace zel::simple_io {

namespace {

// read_chunks starts at this chunk size and doubles it per chunk up to kMaxChunk (64 KiB, 128 KiB,
// ... 64 MiB).
constexpr std::size_t kChunk = 65536;
constexpr std::size_t kMaxChunk = std::size_t{64} << 20;

// Closes the descriptor however the read ends (a destination may throw).
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { close_file(fd_); }

 private:
  int fd_;
};

// Joins the chunks' bytes from `skip` on, at most `keep` of them, into the destination.
ReadCount join(const Chunks& chunks, std::uint64_t skip, std::uint64_t keep,
               const Destination& to) {
  // Bytes left after skip, capped by keep; min(skip, total) keeps the subtraction from wrapping.
  // With 100 bytes, skip 30 and keep 50 give 50; skip 150 gives 0.
  const std::uint64_t count = std::min(keep, chunks.total - std::min(skip, chunks.total));
  std::uint8_t* out = to(static_cast<std::size_t>(count));
  std::uint64_t left = count;
  for (const auto& c : chunks.parts) {
    // Chunks lying wholly inside the remaining skip copy nothing and use it up; the first chunk
    // that passes it starts copying at the leftover offset.
    const std::uint64_t from = std::min<std::uint64_t>(skip, c.size());
    skip -= from;
    const std::uint64_t n = std::min<std::uint64_t>(c.size() - from, left);
    if (n > 0) std::memcpy(out, c.data() + from, static_cast<std::size_t>(n));
    out += n;
    left -= n;
  }
  return {IoStatus::ok, static_cast<std::size_t>(count)};
}

// A file without a reported size: read through, keeping what /seek and /part select.
ReadCount read_unsized(int fd, std::int64_t part, std::int64_t offset, const Destination& to) {
  // Negative offset or part mean absent. Only a read without part refuses more than
  // kMaxContentBytes; offset 10 with part 5 reads at most 15 bytes and keeps bytes 10 to 14.
  const std::int64_t skip = std::max<std::int64_t>(offset, 0);
  const std::int64_t keep = part >= 0 ? std::min(part, kMaxContentBytes) : kMaxContentBytes;
  const Chunks chunks = read_chunks(fd, skip + keep, part < 0);
  if (chunks.status != IoStatus::ok) return {chunks.status, 0};
  return join(chunks, static_cast<std::uint64_t>(skip), static_cast<std::uint64_t>(keep), to);
}

// A file of a reported size: its bytes (from /seek, at most /part of them) read straight into
// the destination. Reading stops at that size even when the file has grown since, and keeps
// what there is when it has shrunk.
ReadCount read_sized(int fd, std::int64_t size, std::int64_t part, std::int64_t offset,
                     const Destination& to) {
  // An offset at or past the reported size reads nothing without seeking; otherwise what follows
  // it is what remains to read.
  if (offset >= 0) {
    if (offset >= size) return {IoStatus::ok, 0};
    if (!seek(fd, offset)) return {IoStatus::io_error, 0};
    size -= offset;
  }
  if (part >= 0 && part < size) size = part;
  // The bound is checked after offset and part, so a large file read in part passes.
  if (size > kMaxContentBytes) return {IoStatus::too_large, 0};
  const auto wanted = static_cast<std::size_t>(size);
  std::uint8_t* out = to(wanted);
  std::size_t filled = 0;
  while (filled < wanted) {
    const std::int64_t n = read_data(fd, out + filled, wanted - filled);
    if (n < 0) return {IoStatus::io_error, 0};
    // Zero means the file ended early (it shrank), so the bytes read so far are kept.
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  return {IoStatus::ok, filled};
}

ReadCount read_open(int fd, std::int64_t part, std::int64_t offset, const Destination& to) {
  const std::int64_t size = file_size_q(fd);
  if (size < 0) return {IoStatus::io_error, 0};
  // part 0 returns before the destination is asked; read_file_into then asks it for 0 bytes.
  if (part == 0) return {IoStatus::ok, 0};
  return size == 0 ? read_unsized(fd, part, offset, to) : read_sized(fd, size, part, offset, to);
}

// A destination that sizes a vector.
Destination into(std::vector<std::uint8_t>& bytes) {
  return [&bytes](std::size_t n) {
    bytes.resize(n);
    return bytes.data();
  };
}

}  // namespace

Chunks read_chunks(int fd, std::int64_t limit, bool refuse_more) {
  const auto cap = static_cast<std::uint64_t>(std::max<std::int64_t>(limit, 0));
  Chunks chunks;
  std::size_t chunk = kChunk;
  bool ended = false;
  while (!ended && chunks.total < cap) {
    chunks.parts.emplace_back(
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk, cap - chunks.total)));
    std::vector<std::uint8_t>& c = chunks.parts.back();
    std::size_t filled = 0;
    while (filled < c.size()) {
      const std::int64_t n = read_data(fd, c.data() + filled, c.size() - filled);
      if (n < 0) return Chunks{IoStatus::io_error, {}, 0};
      if (n == 0) {
        ended = true;
        break;
      }
      filled += static_cast<std::size_t>(n);
    }
    c.resize(filled);
    chunks.total += filled;
    if (chunk < kMaxChunk) chunk *= 2;
  }
  // The limit was reached with the source not yet ended: one more byte read decides whether there
  // was more than the limit.
  if (!ended && refuse_more) {
    std::uint8_t probe = 0;
    const std::int64_t n = read_data(fd, &probe, 1);
    if (n < 0) return Chunks{IoStatus::io_error, {}, 0};
    if (n > 0) return Chunks{IoStatus::too_large, {}, 0};
  }
  return chunks;
}

ReadCount read_file_into(std::string_view path, std::int64_t part, std::int64_t offset,
                         const Destination& to) {
  const int fd = open_file(path, kRead);
  if (fd < 0) return {IoStatus::cannot_open, 0};
  bool given = false;
  // Records whether the destination was asked, so that an ok read that never asked it (part 0,
  // offset past the end) asks it for 0 bytes below.
  const Destination once = [&](std::size_t n) {
    given = true;
    return to(n);
  };
  ReadCount result;
  {
    // The scope closes the descriptor before that final call, and also when the destination
    // throws.
    const OpenFile open(fd);
    result = read_open(fd, part, offset, once);
  }
  if (result.status == IoStatus::ok && !given) to(0);
  return result;
}

ReadResult read_file(std::string_view path, std::int64_t part, std::int64_t offset) {
  ReadResult result;
  const ReadCount read = read_file_into(path, part, offset, into(result.bytes));
  result.status = read.status;
  // On ok the vector is cut to the bytes stored, since a shrunk file fills less than was asked; on
  // failure it is emptied.
  result.bytes.resize(read.status == IoStatus::ok ? read.count : 0);
  return result;
}

std::vector<std::string> split_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    std::size_t stop = end;
    // A CR is dropped only before an LF. For "a\r\nb\n\n" the lines are "a", "b" and ""; the final
    // LF adds none.
    if (lf != std::string_view::npos && stop > start && bytes[stop - 1] == '\r') --stop;
    lines.emplace_back(bytes.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace zel::simple_io

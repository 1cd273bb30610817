// Binary, text and line values from outside bytes (see io_values.h).
#include "datatypes/io_values.h"

#include <algorithm>
#include <cstring>

#include "datatypes/block.h"
#include "datatypes/series.h"
#include "datatypes/series_errors.h"
#include "datatypes/string.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/string_loading.h"

namespace zel::io_values {

namespace {

// Counts above INT32_MAX cannot be a series length and are refused with no-memory; any other count
// is returned as i32.
i32 checked_count(std::size_t count) {
  if (count > static_cast<std::size_t>(INT32_MAX)) series_errors::no_memory();
  return static_cast<i32>(count);
}

// Drops every CR just before an LF from the n bytes at p; the bytes left.
std::size_t drop_cr_before_lf(u8* p, std::size_t n) {
  u8* const end = p + n;
  // Bytes before the first CR stay where they are and compacting starts at that CR; with no CR at
  // all the n bytes are returned unchanged.
  u8* cr = static_cast<u8*>(std::memchr(p, '\r', n));
  if (cr == nullptr) return n;
  u8* w = cr;
  for (const u8* r = cr; r < end; ++r) {
    // Only a CR directly followed by LF is dropped; a lone CR or a CR as the last byte is kept.
    // Example: "a\r\nb" (4 bytes) becomes "a\nb", 3 bytes.
    if (*r == '\r' && r + 1 < end && r[1] == '\n') continue;
    *w++ = *r;
  }
  // w never passes r, so each write lands on a byte already read.
  return static_cast<std::size_t>(w - p);
}

}  // namespace

// The returned callback gets the read's byte count, allocates the series, points out at it and
// answers where the bytes go. out is marked unset at once so the slot holds a valid value until
// then.
simple_io::Destination series_destination(Cell* out, bool text) {
  out->header = TYPE_UNSET;
  return [out, text](std::size_t n) {
    const i32 count = checked_count(n);
    const addr_t node =
        text ? memory::alloc_series(std::max(count, 1), 1, 0) : memory::alloc_bytes(count);
    SeriesBuffer* b = memory::series_of(node);
    // The series reads as empty until finish_binary or finish_text sets its tail after the stored
    // bytes.
    b->tail = b->offset;
    *out = Cell{text ? TYPE_STRING : TYPE_BINARY, 0, node, 0};
    return arena::at(b->offset);
  };
}

void finish_binary(Cell* out, std::size_t count) {
  SeriesBuffer* b = memory::series_of(out->data2);
  // count is at most the count the destination was given, so the tail stays inside the buffer.
  b->tail = b->offset + static_cast<u32>(count);
}

void finish_text(Cell* out, std::size_t count) {
  // The CRs before LFs are dropped in the buffer first; then only the shortened byte count is
  // decoded, and out takes the node the decoder answers.
  const std::size_t n = drop_cr_before_lf(arena::at(memory::series_of(out->data2)->offset), count);
  out->data2 = unicode::load_utf8_in_place(out->data2, checked_count(n));
}

Cell* push_binary(const u8* bytes, std::size_t count) {
  const i32 n = checked_count(count);
  Cell* out = stack::alloc_slot();
  out->header = TYPE_UNSET;
  const addr_t node = memory::alloc_bytes(n);
  SeriesBuffer* b = memory::series_of(node);
  // The copy is skipped for zero bytes, where bytes may be null.
  if (n > 0) std::memcpy(arena::at(b->offset), bytes, count);
  b->tail = b->offset + static_cast<u32>(n);
  *out = Cell{TYPE_BINARY, 0, node, 0};
  return out;
}

Cell* push_text(std::string_view bytes) {
  // Bytes with no CR are loaded straight from the caller's view; otherwise a copy without each CR
  // that comes before an LF is loaded.
  if (bytes.find('\r') == std::string_view::npos) {
    return string::load(reinterpret_cast<const u8*>(bytes.data()), checked_count(bytes.size()),
                        nullptr, 0);
  }
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  return string::load(reinterpret_cast<const u8*>(text.data()), checked_count(text.size()),
                      nullptr, 0);
}

Cell* push_lines(const std::vector<std::string>& lines) {
  // Each line is loaded onto the stack, appended to the block, then popped, so afterwards only the
  // block is left above the caller's values.
  Cell* out = block::push_only_star(checked_count(lines.size()));
  for (const std::string& line : lines) {
    Cell* s = string::load(reinterpret_cast<const u8*>(line.data()),
                           checked_count(line.size()), nullptr, 0);
    block::append_cell(out, s);
    stack::pop(1);
  }
  return out;
}

std::string bytes_of(Cell* binary) {
  // The head is clamped first, so a head past the tail gives an empty string and never a negative
  // length.
  series::clamp_head(binary);
  const SeriesBuffer* b = memory::series_of(binary->data2);
  const addr_t from = b->offset + static_cast<u32>(series::head_index(binary));
  return std::string(reinterpret_cast<const char*>(arena::at(from)), b->tail - from);
}

}  // namespace zel::io_values

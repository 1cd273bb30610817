// Values made from bytes that came from outside (a file, an HTTP response): a binary!, a text
// string! or a block of line strings, each pushed on the value stack; and the bytes of a
// binary! going out.
//
// Text is UTF-8: a leading byte-order mark is skipped and CR LF becomes LF; invalid UTF-8 raises
// `invalid-utf8`. Byte counts beyond what a series holds are refused with `no-memory`.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/cell.h"
#include "services/file_read.h"

namespace zel::io_values {

Cell* push_binary(const u8* bytes, std::size_t count);
Cell* push_text(std::string_view bytes);
Cell* push_lines(const std::vector<std::string>& lines);

// A destination for a read that stores its bytes straight into a new series held by `out` (a
// value-stack slot, set at once to the series, empty until finished): a binary!, or with text a
// string! of unit 1 for `finish_text`.
simple_io::Destination series_destination(Cell* out, bool text);
// Ends the series of `out` after the `count` bytes stored there.
void finish_binary(Cell* out, std::size_t count);
// Makes the `count` bytes stored at a text destination the text of `out` as push_text makes
// text from them, decoding them where they lie when it can.
void finish_text(Cell* out, std::size_t count);

// The bytes of a binary! from its head (none when the head is past the tail).
std::string bytes_of(Cell* binary);

}  // namespace zel::io_values

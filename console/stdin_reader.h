// Reading standard input as UTF-8 text, one character at a time: the lines of a pipe or a file
// (and `input-stdin`), over the process's one input reader (platform/input_reader.h), so a
// line read here and the keys or bytes read elsewhere keep their order.
//
// Invariant: a byte that broke a UTF-8 sequence is kept for the next character, so a line feed
// is never swallowed.
#pragma once
#include "runtime/cell.h"

namespace zel::terminal {

// A byte that cannot start a UTF-8 sequence, or a sequence cut or refused by the decoder, reads
// as this character.
inline constexpr u32 kReplacement = 0xFFFD;

enum class LineEnd : u8 {
  line_feed,      // the line ended with a line feed (not stored)
  end_of_file,    // the input reached its end after the characters stored (maybe none)
  failed,         // a read failed (EIO, a hang-up) after the characters stored
};

// Appends the characters of one line to the string! `line` (a collector root), keeping a
// carriage return before the line feed.
LineEnd stdin_readline(Cell* line);

}  // namespace zel::terminal

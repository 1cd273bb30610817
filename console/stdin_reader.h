// Reading standard input: UTF-8 text one character at a time for the lines of a pipe or a
// file, single bytes for the line editor's keys, raw bytes for read-stdin. All of them share
// one read-ahead, so what one leaves unread the next one gets.
//
// Invariants: at most one byte is read ahead (a byte that broke a UTF-8 sequence is kept for
// the next character, so a line feed is never swallowed); once the input has ended (end of
// file, a read error such as EIO, or a hang-up signal while reading) every later read answers
// the end at once, without another system call, so no caller can spin on a dead input.
#pragma once
#include "runtime/cell.h"

namespace zel::terminal {

// Characters are read one at a time (`read_utf8_char` inside the reader). A byte that cannot
// start a UTF-8 sequence, or a sequence cut or refused by the decoder, reads as this character.
inline constexpr u32 kReplacement = 0xFFFD;

enum class LineEnd : u8 {
  line_feed,      // the line ended with a line feed (not stored)
  end_of_file,    // the input reached its end after the characters stored (maybe none)
  failed,         // a read failed (EIO, a hang-up) after the characters stored
};

// Appends the characters of one line to the string! `line` (a collector root), keeping a
// carriage return before the line feed.
LineEnd stdin_readline(Cell* line);

// One byte for the line editor, from the same input and read-ahead as every other read: waits
// at most timeout_ms (-1: for ever) and also for `signal_fd` (-1: none) to become readable.
// Answers the byte, or one of these.
inline constexpr i32 kKeyInputEnded = -1;
inline constexpr i32 kKeyTimedOut = -3;
inline constexpr i32 kKeySignalled = -4;
i32 read_key_byte(i32 timeout_ms, int signal_fd);

// Reads up to `size` bytes of standard input; answers the count (0 at the end).
i32 read_data(u8* into, i32 size);

// Whether the input has ended. On a terminal in canonical mode the end-of-file key on an empty
// line is such an end too.
bool input_ended_q();

}  // namespace zel::terminal

// Reading standard input as UTF-8 text, one character at a time: the road of every line the
// console reads when it has no line editor (a pipe, a file, or a terminal in canonical mode).
//
// Invariants: at most one byte is read ahead (a byte that broke a UTF-8 sequence is kept for
// the next character, so a line feed is never swallowed); once the input has ended (end of
// file, a read error such as EIO, or a hang-up signal while reading) every later read answers
// the end at once, without another system call, so no caller can spin on a dead input.
#pragma once
#include <csignal>

#include "runtime/cell.h"

namespace zel::terminal {

// Characters are read one at a time (`read_utf8_char` inside the reader). A byte that cannot
// start a UTF-8 sequence, or a sequence cut or refused by the decoder, reads as this character.
inline constexpr u32 kReplacement = 0xFFFD;

enum class LineEnd : u8 {
  line_feed,      // the line ended with a line feed (not stored)
  end_of_file,    // the input reached its end after the characters stored (maybe none)
  failed,         // a read failed (EIO, a hang-up) after the characters stored
  interrupted,    // the interrupt key (SIGINT) came while an InterruptKey was held
};

// Appends the characters of one line to the string! `line` (a collector root), keeping a
// carriage return before the line feed.
LineEnd stdin_readline(Cell* line);

// While one is held, SIGINT ends the line being read (LineEnd::interrupted) instead of the
// process, and the input stays open. Taken before a prompt is shown, so a key pressed as soon
// as the prompt appears is not lost.
class InterruptKey {
 public:
  InterruptKey();
  ~InterruptKey();
  InterruptKey(const InterruptKey&) = delete;
  InterruptKey& operator=(const InterruptKey&) = delete;

 private:
  struct sigaction saved_ {};
};

// Reads up to `size` bytes of standard input; answers the count (0 at the end).
i32 read_data(u8* into, i32 size);

// Whether the input has ended. On a terminal in canonical mode the end-of-file key on an empty
// line is such an end too.
bool input_ended_q();

}  // namespace zel::terminal

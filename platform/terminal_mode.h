// The terminal's modes and signals for programs that read keys: raw mode, the window size, the
// cursor position query, and the signals that concern a program in raw mode.
//
// Raw mode turns off canonical input, echo, signal keys, extended input, flow control and the
// carriage-return translation of input (Enter comes as CR), reads one byte at a time and keeps
// output processing. A full-screen program in raw mode may also set screen modes (mouse
// reporting, the alternate screen, a hidden cursor); each one set is noted. Raw mode and the
// screen modes noted are left on every way out by one async-signal-safe restore: leave_raw_mode,
// and the fault handlers' restore hook on exit, termination and fault signals. SIGTSTP undoes
// them before the process stops; SIGCONT sets them all again. Resizes and continues in raw mode
// are flagged and wake a reader waiting on signal_fd(), so it can re-measure and redraw.
//
// One terminal (standard input) per process; the modes are saved when raw mode is entered.
#pragma once
#include "runtime/arena.h"

namespace zel::platform {

// Saves the modes of standard input and enters raw mode; false when it is not a terminal.
bool enter_raw_mode();
// Undoes the screen modes noted and puts the saved modes back (nothing when raw mode is not on).
void leave_raw_mode();

// The screen modes, with the bytes that set and reset each.
enum class ScreenMode : u8 { mouse_reporting, alternate_screen, hidden_cursor };
struct ScreenModeBytes {
  const char* set;
  const char* reset;
};
const ScreenModeBytes& screen_mode_bytes(ScreenMode mode);
// Writes the bytes that set or reset a screen mode and notes it; nothing outside raw mode.
void set_screen_mode(ScreenMode mode, bool on);
bool screen_mode_q(ScreenMode mode);

// Columns and rows of the terminal on standard output; false when it cannot be measured.
bool terminal_size(i32& columns, i32& rows);

// Asks the terminal where its cursor stands (ESC [ 6 n); the answer comes as a key decoder
// cursor report.
void request_cursor_position();

// A descriptor that becomes readable when a resize or a continue was flagged; drain_signal_fd
// empties it. Valid after the first enter_raw_mode.
int signal_fd();
void drain_signal_fd();
// Takes (and clears) the flags.
bool take_resized();
bool take_continued();

}  // namespace zel::platform

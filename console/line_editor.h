// The line editor: one line edited in place on a terminal in raw mode, with cursor keys,
// Home/End, the editing control keys, history browsing, Tab completion and a redraw that wraps
// over several rows with the right display widths (line_display.h).
//
// The edit starts where the terminal's cursor stands (asked with DSR, with a bounded wait; when
// the terminal does not answer, the column the output left). Keys come from the one input
// reader every other read uses, so type-ahead and the rest of a paste reach later reads in
// order; keys typed while the cursor query is answered are kept for the edit.
//
// Invariants: raw mode is on only inside `edit_line` (and left on every way out); the line and
// the history stay in their reference slots (collector roots) and are read back after anything
// that allocates; the pending line (what a completion with several candidates leaves for the
// next edit) lives between edits; a hidden edit never completes, never takes or fills the
// pending line and shows "*" for every character.
#pragma once
#include "runtime/cell.h"

namespace zel::terminal {

enum class EditEnd : u8 {
  entered,      // Enter: the line goes to the history
  other,        // Esc, Ctrl-C, Ctrl-D on an empty line, or a completion with several candidates
  input_ended,  // the input ended (end of file, EIO, hang-up) during the edit
};

// Edits the string in reference slot `line_slot`, browsing the block in `history_slot`, after
// showing `prompt`. The line's text is the edited line when the edit ends.
EditEnd edit_line(i32 line_slot, i32 history_slot, const Cell* prompt, bool hidden);

}  // namespace zel::terminal

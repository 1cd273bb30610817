// The terminal layer under `ask`: whether the console is a terminal, its size, and reading one
// line.
//
// The console is the terminal when standard input and standard output are both terminals
// (`console_q`). A terminal's line is edited by the line editor (line_editor.h); a line entered
// with Enter that is not hidden goes into the history. Any other input is read as plain lines,
// without prompt or echo, and never reaches the history.
//
// State kept between the two routines of one `ask`: the line string and the history block
// given to `setup`, held in reference slots (so the collector keeps them and keeps them
// current) until `edit` has filled the line.
#pragma once
#include "runtime/cell.h"

namespace zel::terminal {

// Decides console? once; on a terminal also measures it.
void init();
bool console_q();

// Measures the terminal into system/console/size (columns x rows). Answers 0, or -1 when it
// cannot be measured: then the size keeps its value, with 80 columns when it had none.
i32 get_window_size();
// Gives system/console/size 80x50 when either coordinate is 0 (not a terminal, or not measured).
void ensure_size();

// Takes the line (string!) and the history (block!) of the next edit.
void setup(const Cell* line, const Cell* history);

// Reads one line into the line given to `setup`. On a terminal the line editor shows `prompt`;
// `hidden` shows "*" for every character and keeps the line out of the history.
void edit(const Cell* prompt, bool hidden);

}  // namespace zel::terminal

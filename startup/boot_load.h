// Loading and evaluating embedded boot sources, and reporting a language error that nothing
// caught (the uncaught-error path of start-up and of the script hand-over).
#pragma once
#include <string_view>

#include "runtime/cell.h"
#include "runtime/fire.h"
#include "startup/boot_sources.h"

namespace zel::boot_load {

// Loads UTF-8 source text into a block! pushed on the evaluation stack; answers that cell.
// A syntax error is raised as a language error.
Cell* push_text(const unsigned char* text, unsigned size);
inline Cell* push_source(const boot_sources::Source& source) {
  return push_text(source.text, source.size);
}

// Moves the block's index past a leading `Zel [header]` (the word spelled exactly so).
void skip_header(Cell* script);

// Evaluates the block in a frame named by `frame_name`; leaves the stack as it was and clears
// an exit (return, exit, break) that reached the top level. A language error leaves it with the
// stacks restored to where the evaluation began.
void eval_top(Cell* block, std::string_view frame_name);

// Evaluates every boot segment in order, from the boot payload in use or else from the source
// text; the host's part of the system object is filled right after the segment that makes it
// (system_environment.h).
void run_segments();

// Prints the error as "*** Type: message" with its Where and Near lines, then a line feed.
void print_error(const FiredError& error);

}  // namespace zel::boot_load

// Tab completion for the line editor: hands the line, positioned at its cursor, to the
// language's completion (`zel-complete-input`, console form) and reads its answer back.
#pragma once
#include <string>
#include <vector>

#include "runtime/cell.h"

namespace zel::terminal {

struct Completion {
  std::size_t count = 0;            // values the completion answered (0: nothing to complete)
  std::u32string completed;         // the first value: the line as completed
  std::size_t cursor = 0;           // the cursor in it
  std::vector<std::u32string> listed;  // the further values: the candidates to list
};

Completion complete_line(const std::u32string& line, std::size_t cursor);

// The characters of a string value from absolute index `from` on.
std::u32string chars_of(const Cell* s, i32 from);

}  // namespace zel::terminal

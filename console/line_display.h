// What the line editor writes for a prompt and a line, and the columns it takes: one walk
// composes the terminal bytes and counts the display positions, so what is drawn and where the
// cursor goes always agree.
//
// A display position counts columns from column 0 of the row where the edit started, rows
// included (position = row x columns + column). The terminal wraps at the row's end by itself;
// a wide character that would start in the last column goes to the next row behind a blank
// written in that column, which the count includes.
//
// In the line: a tab shows as four spaces; every other control (escape included) and DEL show
// as their control pictures, one column each; C1 controls as U+FFFD; hidden text shows one "*"
// per character. In the prompt the escape sequences print knows go out as print renders them
// and take no column; ESC "(" sequences take none and are not shown; a line feed starts a new
// row.
#pragma once
#include <string>
#include <string_view>

#include "runtime/arena.h"

namespace zel::terminal {

// Columns a code point takes on the terminal (0, 1 or 2).
i32 display_width(u32 cp);

// The position after a character of `width` columns drawn at `pos`.
i32 advance(i32 pos, i32 width, i32 columns);

// Composes text from `pos` on into `out` (null: count only); answers the position after it.
i32 line_width(std::u32string_view text, i32 pos, i32 columns, bool hidden, std::string* out);
i32 compose_prompt(std::u32string_view text, i32 pos, i32 columns, std::string* out);

// The column UTF-8 terminal output leaves the cursor at, from the start of its row: escape
// sequences take none, a tab goes to the next multiple of 8.
i32 output_column(std::string_view bytes, i32 columns);

}  // namespace zel::terminal

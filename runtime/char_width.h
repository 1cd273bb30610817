// Display width of code points on a character terminal: 0 for combining marks and other
// zero-width characters, 2 for East Asian wide and fullwidth characters, 1 otherwise. The line
// editor and the text UI measure text with it so that cursor positions match what is drawn.
// The widths follow Unicode 14.0 and never depend on the C library's locale.
#pragma once
#include "runtime/arena.h"

namespace zel::unicode {

// True when `code_point` lies in one of the (first, last) pairs of `table`, a sorted list of
// inclusive, non-overlapping ranges stored as `words` int32 values (two per range).
bool in_ranges_q(i32 code_point, const i32* table, i32 words);

// 0, 1 or 2 columns. NUL takes none; the C0 and C1 controls and DEL count as one column.
i32 char_width(i32 code_point);

// As `char_width`, but East Asian ambiguous characters take two columns, as in terminals that
// use CJK fonts. Zero width wins over ambiguous.
i32 char_width_cjk(i32 code_point);

}  // namespace zel::unicode

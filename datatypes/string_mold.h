// Forming and molding strings: form gives the text itself; mold gives source text the lexer
// reads back as the same string, between double quotes or braces, with caret escapes for the
// codepoints that cannot stand for themselves.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::string {

// Appends one codepoint in molded form; with all, every codepoint above 7Fh is escaped.
void append_escaped_char(Cell* out, u32 cp, bool all);
i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
// Molds a string of 1-byte units, shorter than the length that takes braces and every unit
// printable ASCII that stands for itself, between quotes in one append: answers the units
// written, or -1, having appended nothing, for any other string.
i32 mold_plain(Cell* value, Cell* out);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
void count_quotes_newlines(addr_t start, addr_t end, u32 unit, i32& quotes, i32& newlines);
bool closing_brace_q(addr_t start, addr_t end, u32 unit);

}  // namespace zel::string

// How strings compare and how they are searched: the comparison engine of every string type's
// compare action, find and select of string! (which file!, url!, tag!, email! and ref! inherit)
// and PARSE's literal match at a string's head.
//
// Case-insensitive comparison folds both codepoints to upper case. A comparison answers -1, 0
// or 1, or -2 for values that cannot be compared (the caller decides what that means).
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::string {

inline bool any_string_q(u32 t) {
  return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_TAG ||
         t == TYPE_EMAIL || t == TYPE_REF;
}

// With match, 0 when value2's text stands at value1's head (a prefix test), else non-zero.
i32 do_compare(Cell* value1, Cell* value2, i32 op, bool match);
// The compare action: strings of different string types are only tested for equality.
i32 compare(Cell* value1, Cell* value2, i32 op);

Cell* find(Cell* series, Cell* value, const FindArgs& args);
Cell* select(Cell* series, Cell* value, const FindArgs& args);

// PARSE's literal match at the head: an any-string value by prefix under `mode` (a compare
// operator), a char! by its codepoint (folded unless mode is 2), a tag! with its brackets.
bool match_at_q(Cell* series, Cell* value, i32 mode);
// Whether "<", the tag's text and ">" stand at the string's head.
bool tag_at_q(Cell* series, Cell* tag);

}  // namespace zel::string

// char!: one Unicode codepoint (payload 2), 0 to 10FFFFh. Its arithmetic is integer arithmetic
// checked against the codepoint range.
#pragma once
#include "runtime/cell.h"

namespace zel::char_ {

inline constexpr u32 kMaxCodepoint = 0x10FFFF;

Cell* push(u32 cp);
Cell* make_in(Cell* block, u32 cp);
Cell* do_math(int op);
void init();

}  // namespace zel::char_

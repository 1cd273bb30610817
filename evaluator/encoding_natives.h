// The entries of the encoding natives: dehex and enhex (URL-style percent escapes) and debase
// and enbase (binary-coded text in bases 2, 16, 58 and 64). Each follows the native calling
// convention of natives.h.
#pragma once
#include "runtime/cell.h"

namespace zel::natives {

void dehex_star(bool check, const i32* refinements);
void enhex_star(bool check, const i32* refinements);
void debase_star(bool check, const i32* refinements);
void enbase_star(bool check, const i32* refinements);

}  // namespace zel::natives

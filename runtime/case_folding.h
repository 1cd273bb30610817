// Case folding: the upper- and lower-case counterpart of a code point, as every case-insensitive
// operation of the runtime (comparison, search, hashing of words, PARSE) and the natives
// `uppercase` and `lowercase` see it.
//
// The counterpart is the first code point of the full unconditional mapping of Unicode 11.0; a
// code point without one is its own counterpart. Code points up to FFFFh are looked up in two
// direct tables that `init` fills once at start-up; code points above are searched in the short
// sorted pair lists of case_pairs.h. The tables never change after `init`.
#pragma once
#include "runtime/arena.h"

namespace zel::case_ {

// Fills both direct tables from the pair lists. Called once at start-up; calling it again
// rebuilds the same tables.
void init();

// The counterpart of cp in the requested direction, or cp itself. Any int32 is accepted:
// negative values and values above 10FFFFh have no counterpart.
i32 change(i32 cp, bool upper);

}  // namespace zel::case_

// Case folding: the upper- and lower-case counterpart of a code point, as every case-insensitive
// operation of the runtime (comparison, search, hashing of words, PARSE) and the natives
// `uppercase` and `lowercase` see it.
//
// The counterpart is the first code point of the full unconditional mapping of Unicode 11.0; a
// code point without one is its own counterpart. Code points up to FFFFh are looked up in two
// direct tables that `init` fills once at start-up; code points above are searched in the short
// sorted pair lists of case_pairs.h. The tables never change after `init`.
#pragma once
#include "runtime/cell.h"

namespace zel::case_ {

// Fills both direct tables from the pair lists. Called once at start-up; calling it again
// rebuilds the same tables.
void init();

// The counterpart of cp in the requested direction, or cp itself. Any int32 is accepted:
// negative values and values above 10FFFFh have no counterpart.
i32 change(i32 cp, bool upper);

// The body of the natives `uppercase` and `lowercase`: changes args[0] in place and returns it.
// A `char!` gets its counterpart; a string (any string type) gets every code point from its head
// changed, or the first n with /part, where `part` is -1 without /part, else the index in args of
// the /part argument: an `integer!` count, or a position in the same buffer of the same type
// (n = its head minus this head). n is kept within 0 and the code points left. A counterpart
// that needs a wider unit widens the buffer (ÿ upper-cases to Ÿ, 178h). Any other /part value
// raises `invalid-refine-arg`.
Cell* change_value(Cell* args, i32 part, bool upper);

}  // namespace zel::case_

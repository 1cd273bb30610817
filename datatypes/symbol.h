// symbol!: a record of the symbol table seen as a value, the makers that intern names from
// text, bytes and strings, the lazily made name string of a symbol, and the comparison of names.
//
// A symbol record: payload 1 the alias (-1 canonical), 2 the node of the name as a string (0
// until first needed, then kept for the life of the process), 3 the node of the UTF-8 bytes.
// Records are never removed: ids are stable, and the name string once made never changes.
#pragma once
#include "runtime/cell.h"

namespace zel::symbol {

i32 make(const char* name);
i32 make_case(const char* name);
i32 make_from_buffer(const u8* bytes, i32 count);
// The text of a string value from its head (length -1: all of it).
i32 make_from_string(Cell* value, i32 length);

// The record of the id, its name string made first; valid until the next allocation.
Cell* get(i32 id);
// Makes the name string of the symbol when it has none yet; answers its node.
addr_t cache_string(i32 id);

i32 resolve(i32 id);
i32 get_alias(i32 id);

// Orders two names as strings: -1, 0 or 1. Letter case is folded unless the operator is
// strict-equal, case-sort or the case-sensitive literal match.
i32 compare_names(i32 id1, i32 id2, i32 op);
// The symbol id of a record cell (a value copied out of the symbol table).
i32 id_of(const Cell* record);

i32 compare(Cell* value1, Cell* value2, i32 op);
void init();

}  // namespace zel::symbol

// A small direct-mapped cache of object field indexes found by name, for path access such as
// `point/x`, whose element word is never bound to the object it selects from.
//
// An entry maps (context node, symbol id) to the field index and is trusted only after checking
// the context's word table on use: the word at that index must carry exactly that symbol and
// that index. Names are unique in a context up to case, so a word that passes the check is the
// one a lookup would find; a stale entry (a context grown or rebuilt, a node moved or reused)
// fails it and costs one ordinary lookup.
#pragma once
#include "runtime/cell.h"

namespace zel::field_cache {

// The index of the word named by `symbol` in the context (case-insensitive), or -1; the same
// answer as context::find_word(context, symbol, true).
i32 find(addr_t context, i32 symbol);

}  // namespace zel::field_cache

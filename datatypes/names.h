// Words the runtime names in its error reports (the refinement /part, the word divide ...):
// word-layout cells (payload 2 the symbol id) made from a name, unbound (no context, index -1),
// since they are only shown, never read.
#pragma once
#include "runtime/cell.h"

namespace zel::names {

Cell word(const char* name, u32 type = TYPE_WORD);

}  // namespace zel::names

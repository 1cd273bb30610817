// What the type predicates share with other routines: the test of a type against a standard
// typeset as its global word holds it at the time of the call.
#pragma once
#include "runtime/cell.h"

namespace zel::routines {

// Whether the typeset that the global word `series!` holds now has the type (false when the
// word holds no typeset), as `series?` answers.
bool series_type_q(u32 type);

}  // namespace zel::routines

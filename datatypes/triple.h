// triple!: three signed 32-bit integers in payload words 1-3, written by the PARSE engine into
// its stacks. Scripts can only form and mold it.
#pragma once
#include "runtime/cell.h"

namespace zel::triple {

void init();

}  // namespace zel::triple

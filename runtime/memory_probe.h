// What tests observe of the memory manager below the language. Nothing in the product calls these:
// they are the test interface of the module (see README, Conventions).
#pragma once
#include "runtime/arena.h"

namespace zel::memory::probe {

// Nodes on the release list, not yet given back to their frames.
i32 released_count();

}  // namespace zel::memory::probe

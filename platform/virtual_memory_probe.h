// What tests observe of the virtual-memory layer below the language. Nothing in the product calls
// these: they are the test interface of the module (see README, Conventions).
#pragma once
#include "runtime/arena.h"

namespace zel::platform::probe {

// Bytes currently committed through allocate_virtual.
u64 committed_bytes();
// Bytes of released regions kept committed for reuse.
u64 retained_bytes();

}  // namespace zel::platform::probe

// What tests observe of the virtual-memory layer below the language. Nothing in the product calls
// these: they are the test interface of the module (see README, Conventions).
#pragma once
#include "runtime/arena.h"

namespace zel::platform::probe {

// Bytes of the regions allocate_virtual handed out and not yet released (the regions kept for
// reuse are counted by retained_bytes instead).
u64 committed_bytes();
// Bytes of released regions kept committed for reuse.
u64 retained_bytes();

}  // namespace zel::platform::probe

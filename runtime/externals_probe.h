// What tests observe of the external-handle table below the language. Nothing in the product calls
// these: they are the test interface of the module (see README, Conventions).
#pragma once
#include "runtime/arena.h"

namespace zel::externals::probe {

// Slots in the table, free or in use.
i32 slot_count();
// The first slot of the free chain and of the used chain (-1: empty).
i32 free_head();
i32 used_head();
// The name a class was registered with, or null for an index no class has.
const char* class_name(int class_index);

}  // namespace zel::externals::probe

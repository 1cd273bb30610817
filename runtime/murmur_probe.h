// What tests set of the hash function below the language. Nothing in the product calls these:
// they are the test interface of the module (see README, Conventions).
#pragma once
#include "runtime/arena.h"

namespace zel::hash::probe {

// Fixes the seed, so that hashes are those of published reference values.
void set_seed(u32 seed);

}  // namespace zel::hash::probe

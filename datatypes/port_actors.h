// Native port actors: tables of action functions that C++ schemes register here. A handle!
// stands for one of them by its id (the handle's value), so a port's actor never holds an
// address: a handle naming no registered table is refused, and nothing else can be called
// through it.
//
// Invariants: ids start at 1 and are never reused; a registered table lives for the whole run
// (its address is kept, not copied). Only the entries from `append` on are used by ports; a
// null entry means the actor has no function for that action.
#pragma once
#include "datatypes/action_types.h"

namespace zel::port_actors {

// Registers the table; answers its id, the value of a handle! that stands for it.
i32 register_(const ActionRow* table);
// The table registered under `id`, or null.
const ActionRow* table(i32 id);

}  // namespace zel::port_actors

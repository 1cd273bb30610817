// port!: an object (class id 2) standing for an outside resource reached through a scheme. Its
// fields are those of `system/standard/port`: spec, scheme, actor, awake, state, data, extra.
// Every series and port action applied to a port is forwarded to the function of the same name
// in its actor object, called with the port and the action's arguments, each refinement passed
// as a logic! (was it given?) followed by its argument or none. `read` and `write` are composed
// from the actor's open, copy (insert first for write) and close.
//
// A scheme is registered as a name/scheme pair in `system/schemes`; the port gets the scheme's
// actor. An actor may also be a handle! naming a table of native actions registered in
// port_actors: every action from `append` on is then that table's function, called as a datatype
// action is (an empty entry answers `no-port-action`). A handle naming no registered table is
// refused with `invalid-actor`.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::port {

Cell* make(Cell* prototype, Cell* spec, i32 type);
i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
void init();

}  // namespace zel::port

// Calling a function! of the language from C++ code that is not the interpreter: change
// handlers of objects, sort comparators, and other callbacks. The function runs in its own
// function frame named by `name`; the arguments are pushed in order, then the slots of its
// refinements (none of them used) and its locals, as a direct call lays them out.
// The result is returned as a copy (the frame and everything it pushed are dropped).
//
// `kind` is the callback kind that decides whether the call is traced (4 sort comparator,
// 8 on-change*, 16 on-deep-change*; 0 for calls the interpreter makes itself). Exits that do not
// belong to the callback leave it as the interpreter's `call_function` defines.
#pragma once
#include <initializer_list>

#include "runtime/cell.h"

namespace zel::callbacks {

Cell call(const Cell* function, const char* name, std::initializer_list<const Cell*> args,
          u32 kind);
// The same with `count` arguments held in consecutive cells (on the value stack, say).
Cell call_cells(const Cell* function, const char* name, const Cell* args, i32 count, u32 kind);
// call_cells that copies the arguments 2 to count back into args as the function left them, for
// callers that read an argument the function may move (the first one holds the result).
Cell call_cells_back(const Cell* function, const char* name, Cell* args, i32 count, u32 kind);

// The slots a direct call of a function! gives its refinements, after the `pushed` cells of the
// frame already on the stack: false for each refinement, none! for each of its arguments, in
// spec order. Without them the function's locals would lie past the frame's last pushed cell.
// A function taking fewer arguments than were pushed gets the same in the pushed cells that
// fall on its refinements.
void push_refinement_slots(const Cell* fn, i32 pushed);

}  // namespace zel::callbacks

// routine!: a function whose body is native code, made at start-up only (no make action).
// Cell: header 29, flag 0x8000 when it passes value cells, arity (the spec's word! count) in
// bits 25-29; payload 1 its context (kind 1, on the stack, no self), 2 the spec node (not
// copied), 3 the more-block (function.h): cell 0 the body as given (or none), 2 an integer!
// with the index of its code in the C++ routine table, 4 an integer! with the type id its
// native result is converted to (-1: none).
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::routine {

inline constexpr u32 kCellPassing = 0x8000;
inline constexpr u32 kArityShift = 25;
inline constexpr u32 kArityMask = 0x1F << kArityShift;

Cell* push(const Cell* spec, const Cell* body, i32 code, i32 return_type, bool cell_passing);
i32 get_arity(const Cell* routine);
void set_arity(Cell* routine);

i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
void init();

}  // namespace zel::routine

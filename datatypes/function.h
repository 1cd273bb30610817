// function!: a user function. Cell: header 24 with flag 0x400 trace and 0x200 no-trace;
// payload 1 its context (kind 1, values on the stack, no self; the owner cell holds a copy of
// the function), 2 the spec block node, 3 the more-block node, five cells:
//   0 the body (a deep copy bound to the context), or none;  1 unset;
//   2 an integer! with the index of its native code in the C++ table, or unset (0: none);
//   3 unset, or a copy of the function when an op! was made from it;
//   4 an integer! auxiliary value given by the maker, or unset.
// Two function values are the same function exactly when they share the more-block.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::function {

inline constexpr u32 kTrace = 0x400;
inline constexpr u32 kNoTrace = 0x200;
enum More : i32 { BODY = 0, CODE = 2, OP = 3, AUX = 4, MORE_CELLS = 5 };

// The more-block cell i of a function!, routine! or op! wrapping one; valid until the next
// allocation.
Cell* more(const Cell* fn, i32 i);

Cell* push(const Cell* spec, const Cell* body, addr_t context, i32 code, i32 aux, u32 flags);
u32 validate(const Cell* spec);
Cell* collect_locals(Cell* spec, Cell* body);
i32 count_args(addr_t spec, i32 head, bool require_local);
void push_locals(i32 n);

Cell* make(Cell* prototype, Cell* spec, i32 type);
Cell* reflect(Cell* value, i32 field);
i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
i32 compare(Cell* value1, Cell* value2, i32 op);
void init();

}  // namespace zel::function

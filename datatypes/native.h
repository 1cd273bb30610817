// native!, action! and op!: built-in functions as values.
//
// native! and action! cell: payload 1 the 1-based index of the entry in the natives or actions
// table (never an address), 2 the spec block node, 3 the node of a two-cell series: a copy of
// the context! cell of a function context made from the spec, then none.
// op! cell: a copy of the wrapped native!, action!, function! or routine! with header
// 23 | (wrapped type << 16); an op of a function or routine stores the function in more-block
// cell 3.
#pragma once
#include <string_view>

#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::native {

inline constexpr i32 kActionCount = 62;

inline u32 wrapped_type(const Cell* op) { return (op->header >> 16) & 0xFF; }
// Whether the word's canonical name is `name`.
bool named(const Cell* word, std::string_view name);

Cell* make(Cell* prototype, Cell* spec, i32 type);
Cell* reflect(Cell* value, i32 field);
i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
i32 compare(Cell* value1, Cell* value2, i32 op);
void init();

}  // namespace zel::native

namespace zel::op {
bool check_spec(addr_t spec);
Cell* make(Cell* prototype, Cell* spec, i32 type);
}  // namespace zel::op

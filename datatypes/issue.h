// issue!: a name written with a leading "#". It uses the word cell with type 20 and is never
// bound to a value slot: issues made from text name the global context with index -1; an issue
// converted from another word type keeps that word's binding and index.
#pragma once
#include "runtime/cell.h"

namespace zel::issue {

Cell* make_at(Cell* cell, const char* name);
Cell* make_in(const char* name, Cell* block);
Cell* load(const char* name);
Cell* push(const Cell* cell);

Cell* make(Cell* prototype, Cell* spec, i32 type);
i32 compare(Cell* value1, Cell* value2, i32 op);
void init();

}  // namespace zel::issue

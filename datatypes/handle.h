// handle!: an opaque native handle (a file descriptor, a window, a font ...) named by a class
// and a 32-bit value. The value is an identifier of the host layer, never a memory address, and
// nothing ever calls through it.
//
// Cell: payload 1 the class (0 null, 1 fd, 2 monitor, 3 window, 4 font, 5 rich-text), 2 the
// native value, 3 always -1.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::handle {

enum Class : i32 { null = 0, fd, monitor, window, font, rich_text };

inline constexpr const char* kClassNames[] = {"null",   "fd",   "monitor",
                                              "window", "font", "rich-text"};

Cell* make_at(Cell* cell, i32 value, i32 class_);
Cell* make_in(Cell* block, i32 value, i32 class_);
Cell* push(i32 value, i32 class_);
Cell* push_null();
Cell* box(i32 value, i32 class_);

i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
i32 compare(Cell* value1, Cell* value2, i32 op);
void init();

}  // namespace zel::handle

// vector!: a series of numbers or characters of one element type packed at a fixed width. The
// cell is a series cell: payload 1 the head index in elements, 2 the node of the element
// buffer (its unit is the element size: 1, 2 or 4 for integer! and char!, 4 or 8 for float!,
// 8 for percent!), 3 the element type id (10 char!, 11 integer!, 12 float!, 38 percent!).
//
// Elements are little-endian: integers and characters in two's complement at their width
// (read back sign-extended), floats as IEEE float32 or float64, percents as the float64
// fraction (50% is 0.5).
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::vector {

// The default element width of a type: 4 for integer! and char!, 8 for float! and percent!.
i32 default_width(u32 type);

// A new element cell of the element type, pushed on the stack.
Cell* get_value(addr_t address, i32 size, u32 type);
// Stores an integer!, char!, float! or percent! value at the element width; any other type
// raises `invalid-type` with its datatype.
void set_element(addr_t address, const Cell* value, i32 size);
// A new empty vector of `capacity` elements in the cell.
Cell* make_at(Cell* cell, i32 capacity, u32 type, i32 width);
// Fills the cell with a new block of the elements from the head as values.
Cell* to_block(Cell* vector, Cell* block);
// Vector with number arithmetic (an integer!, char! by its code point, float! or percent!). With
// `number_left` false the vector is changed in place and
// is the result (element op number); with it true (number op vector) a new vector of number op
// element results is made for the non-commutative operations (subtract, divide, remainder),
// leaving the vector unchanged. The result is written into `result`.
Cell* do_math_scalar(int op, Cell* vector, Cell* number, bool number_left, Cell* result);

// Actions.
Cell* make(Cell* prototype, Cell* spec, i32 type);
i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
i32 compare(Cell* value1, Cell* value2, i32 op);
Cell* do_math(int op);
Cell* insert(Cell* series, Cell* value, const InsertArgs& args);
Cell* change(Cell* series, Cell* value, const InsertArgs& args);

void init();

}  // namespace zel::vector

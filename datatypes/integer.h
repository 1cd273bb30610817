// integer!: the signed 32-bit integer (payload 2 holds the value), the cell routines the
// runtime makes and reads integers with, and the arithmetic core shared with char!.
//
// Arithmetic never wraps: add, subtract and multiply that overflow and divisions that are not
// exact give a float! (type 12, the float64 in payloads 2 and 3, low word first).
#pragma once
#include <string_view>

#include "runtime/cell.h"

namespace zel::integer {

// Math operation codes.
enum MathOp : int { ADD = 0, SUBTRACT, MULTIPLY, DIVIDE, REMAINDER, OR, AND, XOR };

Cell* push(i32 value);
Cell* box(i32 value);
Cell* make_at(Cell* cell, i32 value);
Cell* make_in(Cell* block, i32 value);
inline i32 get(const Cell* c) { return static_cast<i32>(c->data2); }
i32 get_arg();
i32 get_any();
i32 sign(i32 value);
i32 abs(i32 value);
bool float_overflow_q(const Cell* float_cell);
i32 from_binary(const Cell* binary);
[[noreturn]] void error_invalid_data(const Cell* value);
// The value of hexadecimal text: 1 to 8 digits 0-9, A-F, a-f; anything else (a byte above 7Fh
// included) or an empty or longer text raises `invalid-data` with `value`.
i32 from_hex_text(const u8* text, i32 length, const Cell* value);
// The issue's name (its symbol's UTF-8 text) read as hexadecimal: #FF gives 255, #FFFFFFFF -1.
i32 from_hex(const Cell* issue);
// The decimal text of a value, in a buffer that stays valid until the next call; digits()
// gives its length too.
const char* form_c(i32 value);
std::string_view digits(i32 value);
i32 do_math_op(i32 left, i32 right, int op, Cell* result);
Cell* do_math(int op);
void check_not_related(int op);

void init();

}  // namespace zel::integer

// float!: the IEEE 754 double of the language, and the float helpers the other numeric types
// share: the text formatter, the arithmetic entry that integer!, percent! and time! hand mixed
// arithmetic to, near-equality, rounding and the cell routines.
//
// Cell: header type 12 (percent! 38 and time! 43 share the layout); payload words 2 and 3 hold
// the float64, low word first. Code that needs the number of any of these three types reads
// words 2-3 whatever the type id is. Floats never trap: overflow, division by zero and invalid
// operations give infinities and NaN.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::float_ {

// Math operation codes (shared with integer!).
enum MathOp : int { ADD = 0, SUBTRACT, MULTIPLY, DIVIDE, REMAINDER };

// Text kinds of `form_float`.
enum FormKind : int {
  VECTOR32 = 0,    // float32 vector elements: "%.7g", ".0" completion
  FLOAT = 1,       // float! form, float64 vector elements: "%.16g", ".0" completion
  PERCENT32 = 2,   // percent elements of a float32 vector: "%.7g", "%" appended
  PERCENT = 3,     // percent! form (value already x 100): "%.13g", "%" appended
  SECONDS = 4,     // seconds of a time!: shortest digits, at most 6 significant digits
  COORDINATE = 5,  // point coordinates: "%.7g", no completion, tiny values print "0"
};

// Switched by `system/options/float/pretty?`: tiny magnitudes print as zero and texts ending in
// a rounding tail ("...01", "...99") are formatted again with fewer digits.
inline bool pretty_print_q = true;

inline constexpr double kEpsilon = 2.220446049250313e-16;  // 2^-52

// Cells.
double get(const Cell* cell);
void set(Cell* cell, double value);  // the number only; the header stays
Cell* make_at(Cell* cell, double value);
Cell* make_in(Cell* block, u32 high, u32 low);
Cell* push(double value);
Cell* push_raw(u32 high, u32 low);
Cell* box(double value);
double abs_bits(double value);
double from_bits(u64 bits);
u64 bits_of(double value);

// Tests.
bool nan_q(double value);
bool special_q(double value);
bool almost_equal(double a, double b);
bool almost_equal32(float a, float b);

// Arithmetic on the cells at the arguments base (left, right); the result replaces the left.
Cell* do_math(int op);
double check_result(double a, double b, int op);

// Text: NUL-terminated, in a static buffer valid until the next call.
const char* form_float(double value, int kind);

// Conversions.
double get_number(const Cell* cell);  // integer! or float!; else script `bad-to-arg`
// The int32 of an integer! or float! (truncated); NaN or a float outside the int32 range raises
// script `out-of-range` with the value.
i32 to_integer_checked(const Cell* cell);
double from_block(Cell* block);
double from_binary(const Cell* binary);
double random_value(double limit, bool secure);
// The one value the text of a string-layout value holds (from its position), written into
// `result`; false (result none) when the text holds no value or more than one. Syntax errors
// are raised as language errors.
bool load_text_value(Cell* text, Cell* result);

// Actions other numeric types reach directly.
Cell* make(Cell* result, Cell* spec, i32 type);
i32 compare(Cell* value1, Cell* value2, i32 op);
Cell* round(Cell* value, Cell* scale, const RoundModes& modes);

// `value` rounded to a multiple of `unit` (> 0), exact for units down to the smallest subnormal;
// a value without fractional digits at that unit, and NaN, come back as they are. Raises math
// `overflow` when the result has the largest finite magnitude. Pairs, points and tuples round
// their components through it.
double round_to_unit(double value, double unit, const RoundModes& m);
Cell* power();

void init();

}  // namespace zel::float_

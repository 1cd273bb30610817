// Text-to-number conversions of string contents: the `to` and `make` conversions of strings to
// integer!, float! and money! take this road instead of the whole lexer. They accept the same
// spellings as the literals (apostrophes as digit separators) and report failure through an
// error code, leaving the error value to the caller.
//
// Characters are code points stored in `unit` bytes each (1, 2 or 4, little-endian), as in
// string buffers. Nothing here allocates.
#pragma once
#include "runtime/arena.h"

namespace zel::lexer {

inline constexpr i32 kInvalidText = -1;
inline constexpr i32 kOverflow = -2;

// Decimal text with an optional sign and apostrophes to a 32-bit integer. On failure `*error`
// becomes kInvalidText or kOverflow and the result is 0; on success `*error` is unchanged.
i32 text_to_integer(const void* first, i32 count, int unit, i32* error);

// Decimal text ("," read as the point) to the correctly rounded float64; NaN and kInvalidText
// on failure (too long, not a number).
double text_to_float(const void* first, i32 count, int unit, i32* error);

// The parts of a money text, as character indexes, for the money maker (which checks the
// currency code and builds the value).
struct MoneyText {
  bool negative;
  i32 currency;     // index of the 3-letter code, or -1
  i32 digits;       // index of the first digit of the amount
  i32 point;        // index of the point, or -1
  i32 end;          // index after the last character
};

// Splits and checks a money text ("-USD$1'234.50", "$12", "12"); false on failure, and then
// `*error` becomes kInvalidText.
bool money_text_parts(const void* first, i32 count, int unit, i32* error, MoneyText* parts);

}  // namespace zel::lexer

// The UTF-8 bytes of a string value, for the places that hand text to byte-oriented code (URL
// percent coding, OS paths, file content).
#pragma once
#include <string>

#include "runtime/cell.h"

namespace zel::string_utf8 {

// The codepoints from the head (clamped), at most `part` of them when part >= 0, as UTF-8; a
// lone surrogate is written as its three bytes.
std::string of(Cell* value, i64 part = -1);

}  // namespace zel::string_utf8

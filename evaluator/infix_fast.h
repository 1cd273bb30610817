// The interpreter's in-place infix step: `left op right` done without a call frame when op is
// one of the integer-friendly operators (+ - * and the seven comparisons), both operands are
// integer! and the right operand is a single integer literal or a word holding an integer.
// Every other case (other types, floats, whose equality is approximate, functions, parens, the
// tracer on) goes through the full call, which raises the errors; this step raises none.
#pragma once
#include "runtime/cell.h"

namespace zel::interpreter {

// Writes the result over `left` and answers true when the step applies; else changes nothing.
bool infix_fast(const Cell* op, Cell* left, const Cell* right);

}  // namespace zel::interpreter

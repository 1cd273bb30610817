// The spec layout of an any-function: built from its spec on the first interpreted call and
// kept in cell 1 of its more-block, so that every later call walks a flat list instead of the
// spec. In spec order:
// - each argument word gives a typeset! of the types it accepts (from the type block right
//   after it, else every type but unset!), its kind in header bits 20-21 (0 evaluated, 1
//   get-word, 2 lit-word, 3 the `return:` type, which fetching skips);
// - each refinement other than /local is copied; for natives and actions its payload 3 holds
//   its ordinal (1, 2 ...);
// - then, when /local was found, an integer! with the cells from /local (counted) up to the
//   first set-word or the end; then, for natives and actions with refinements, an integer! with
//   their number.
// Other set-words than `return:` raise `bad-func-def`.
//
// The call plan is what every call needs to know of the layout, decided once when the layout
// is built and kept in payload 3 of the layout's block cell (a block! leaves that word unused
// and the collector never reads it), so it lives exactly as long as the layout it sums up and
// can never describe another one. Bit 31: a plan is present; bit 30: a call named by a plain
// word may take the planned path, because its required arguments are the leading layout
// entries and, for any-function other than natives and actions, no refinement slots follow;
// bits 0-7: the number of required arguments; bits 8-15: the local cells of a function; bit 29:
// a hint of the compiled bodies (function_program.h), set after the layout is built.
#pragma once
#include "runtime/cell.h"
#include "runtime/memory.h"

namespace zel::interpreter {

enum ArgKind : u32 { ARG_EVALUATED = 0, ARG_GET = 1, ARG_LIT = 2, ARG_RETURN = 3 };
inline u32 arg_kind(const Cell* typeset) { return (typeset->header >> 20) & 3; }

// Symbols the spec walk compares against (canonical ids).
struct SpecSymbols {
  i32 local = 0;
  i32 extern_ = 0;
  i32 return_ = 0;
};
extern SpecSymbols spec_symbols;
void init_spec_symbols();

inline bool native_like_q(u32 type) { return type == TYPE_NATIVE || type == TYPE_ACTION; }

// Cell i of the value's more-block (payload 3); a temporary address.
inline Cell* more_cell(const Cell* fn, i32 i) {
  return arena::as<Cell>(memory::series_of(fn->data3)->offset) + i;
}

inline constexpr u32 kPlanPresent = 0x80000000;
inline constexpr u32 kPlanDirect = 0x40000000;
inline bool plan_direct_q(u32 plan) { return (plan & kPlanDirect) != 0; }
inline i32 plan_arity(u32 plan) { return static_cast<i32>(plan & 0xFF); }
inline i32 plan_locals(u32 plan) { return static_cast<i32>((plan >> 8) & 0xFF); }

Cell* build_spec_layout(const Cell* fn);

// The layout block of the value, built on first use; a temporary address (the more-block's cell).
inline Cell* spec_layout(const Cell* fn) {
  Cell* cached = more_cell(fn, 1);
  return type_of(cached) == TYPE_BLOCK ? cached : build_spec_layout(fn);
}

// The spec's n-th argument word (0-based, over words, get-words, lit-words and refinements);
// null when there is none.
const Cell* argument_word(const Cell* fn, i32 n);

}  // namespace zel::interpreter

// PARSE, the grammar dialect: `parse::process` walks a series (any block type, any string type
// or a binary!) with a block of rules and answers whether the rules describe the whole input,
// or the block a top-level `collect` gathered. `natives::parse_star` is the native's entry.
//
// The engine is one iterative state machine: nested rule blocks, repetitions and keywords are
// frames on the parse stacks (parse_stacks.h), never host recursion, so rules of any depth end
// in the stack-limit error, not in a crash. Runs nest: a paren or a trace callback may run PARSE
// again; the inner run works above the outer run's stack cells and restores them on every exit.
#pragma once
#include "runtime/cell.h"

namespace zel::parse {

// Comparison modes.
inline constexpr i32 kCaseInsensitive = 0;
inline constexpr i32 kCaseSensitive = 2;

// Runs the rules over the input from its head. `limit` is an absolute head index (0: none);
// `callback` is the /trace function or null. Answers the result cell on the value stack: a
// logic! or the collected block. Every error resets the parse stacks before it passes on.
Cell* process(Cell* input, Cell* rules, i32 mode, i32 limit, Cell* callback);

}  // namespace zel::parse

namespace zel::natives {
// The `parse` native (natives convention): arguments input, rules, then the /part length and
// the /trace callback cells; `case_`, `part` and `trace` are the refinement indexes (-1 absent).
// Leaves the result in arguments[0].
Cell* parse_star(bool check, i32 case_, i32 part, i32 trace);
// The natives-table entry of `parse`: the three refinement indexes in spec order.
void parse_entry(bool check, const i32* refinements);
}  // namespace zel::natives

// A trusted straight part (block_plan.h, Straight) as a short list of register operations: what
// its expressions do once every cell they compare is known to be its copy and every value cell
// they reach is known (the cells the run that resolved the trust found, Straight::cells), so a
// trusted run neither walks the plan's records nor decodes an expression again. The list is made
// from the plan once, at the first run that resolves the trust; it names the value cells by
// their order among the cells such a run finds, so each later resolving run only finds them
// anew.
//
// The list runs an expression at a time: its operands loaded into registers (an integer checked
// at each word's value cell or field), its operators combined in the walker's order, its value
// stored into the set-word's value cell or through the set-path, delivered, or taken as an
// exit's condition. A call of a small pure function (straight_call.h) is its body's expression,
// each argument it reads an operand as the call gives it. A check that fails stops the run
// before the expression's store, at the position the walker then takes up.
#pragma once
#include <vector>

#include "evaluator/infix_fast.h"
#include "runtime/cell.h"

namespace zel::interpreter::plan {

struct Plan;
struct StraightExit;
struct LoopAgain;

// The entries of maps a trusted run found by the key a get-word gives (`counts/:colour`), by the
// map's pairs node and the key's symbol: while the part stays trusted by one loop run nothing
// adds, removes or moves a map's pair (the part stores over live entries only, and allocates
// nothing), so an entry found once is the one the lookup finds again. Emptied by each run that
// resolves the trust (an entry holds the number of the emptying it was filled after).
struct KeyEntry {
  u32 map = 0;
  i32 symbol = 0;
  Cell* entry = nullptr;
  u32 round = 0;
};
struct KeyCache {
  static constexpr u32 kEntries = 8;
  KeyEntry slot[kEntries];
  u32 round = 1;
  void clear() {
    if (++round == 0) *this = KeyCache{};  // no entry of an earlier round matches again
  }
};

// An operator's right operand: a register, the literal `value`, or the integer in cell `cell`
// (a word's value: the operand loaded as the operator runs, which changes nothing the walker's
// earlier load would not, since a failed check stops the expression before its store).
inline constexpr u8 MODE_REGISTER = 0, MODE_LITERAL = 1, MODE_CELL = 2;
// Its left operand: register `a`, or the integer in cell `left_cell` (read as the operator runs,
// into register `a`).
inline constexpr u8 LEFT_REGISTER = 0, LEFT_CELL = 3;
enum RegCode : u8 {
  REG_LOAD,     // regs[a]: the integer in cell `cell` (else the run stops)
  REG_INTEGER,  // regs[a]: `value`
  // the left operand op the right one into regs[a] (each in the six modes, the left one's plus
  // the right one's); an integer, else the run stops, bar the last operator of an expression
  // (`last`), whose float! (a sum, difference or product leaving 32 bits) is the expression's
  // value
  REG_ADD,
  REG_SUBTRACT = REG_ADD + 6,
  REG_MULTIPLY = REG_SUBTRACT + 6,
  REG_REMAINDER = REG_MULTIPLY + 6,  // a zero divisor stops the run (the call raises)
  REG_COMPARE = REG_REMAINDER + 6,   // the last operator: its logic! (outcomes `compare`)
  REG_PLAIN = REG_COMPARE + 6,       // the expression's value: the plain value in cell `cell`
  REG_CONST,                         // the expression's value: Straight::copies[value]
  REG_STOP,                          // the list's end
  // regs[a]: the integer field or map entry the path of load `b` of Plan::pures[value] reads,
  // found afresh (path_direct.h) as the walk would find it (else the run stops)
  REG_FIELD,
  // regs[a]: the integer in cell `cell`, the field or entry the path of load `b` of
  // Plan::pures[value] reads by a word (a trusted run adds and removes no field or key, and the
  // holder word's value cell is none it stores into)
  REG_FIELD_CELL,
  // the expression's value: the pick of the block the word Straight::copies[value] holds by the
  // integer in regs[a], as a SET_PICK op takes it (else, or for an unset! or a function, the run
  // stops)
  REG_PICK,
  REG_LOOP,  // a loop call (straight_loop.h) of expression `expr`, its word and block the copies'
};
// The last op of each expression `ends` it at `after` (from the block's index) with its value:
// regs[a] unless the op made another; an exit's value leaves the loop when true, any other is
// stored into cell `store` when `set`, and delivered.
struct RegOp {
  u8 code;
  u8 a = 0;
  u8 b = 0;          // MODE_REGISTER: the right operand's register
  u8 cell = 0;       // the index among Straight::cells
  u8 left_cell = 0;  // LEFT_CELL: the left operand's
  i32 value = 0;
  // REG_COMPARE: the comparison's outcome for a left operand below, equal to and above the
  // right one, in bits 0, 1 and 2 (taken without a jump per comparison code)
  i32 compare = 0;
  bool last = false;  // the last operator of its expression
  bool ends = false;
  bool exit = false;
  bool set = false;
  bool path = false;  // set: through the set-path before the value (StraightExpr::path)
  u8 store = 0;       // set, not path: the index among Straight::cells
  u16 after = 0;
  u16 expr = 0;  // ends: the index in Straight::exprs
  // the words whose value cells the op names, for the check mode's test that each cell is still
  // the word's value cell
  u32 node = 0;
  u32 slot = 0;
  u32 left_node = 0;  // LEFT_CELL: the left operand's
  u32 left_slot = 0;
  u32 store_node = 0;  // set: the set-word's
  u32 store_slot = 0;
};

// The list of a straight part whose trusted runs note `noted` cells; false (no trust to be had)
// for a part the list cannot hold.
bool compile_straight(Plan& p, i32 noted);

// A trusted run of the list over the block `code` from `head` (no trace run active): the
// position of the first expression not run, or, `left` set, of the one after the exit taken;
// the value of the last expression run delivered as the block's value so far. In check mode
// every value is compared with the walker's and every cell with the word's value cell.
// With `again` (block_plan.h, LoopAgain), a run that ran the whole list is followed by the loop's
// step and another trusted run while the step answers true; the answer is the last run's.
i32 run_program(Plan& p, const Cell* code, i32 head, bool* left, const LoopAgain* again);

// What break or continue called through `if` in a loop body leaves once its walk reaches the
// loop frame, which is the current one here: the loop's value area emptied, the call's cell
// (the if native's, pushed first) turned unset, the exit pending.
void leave_loop(const Plan& p, const StraightExit& exit);

}  // namespace zel::interpreter::plan

// Pre-decoded block plans: what the tree walker decides afresh at every cell of a block it runs
// often (is this word a call, of which function, taking how many arguments of which kinds), kept
// in a compact op array beside the block so later runs skip the lookups and the generic call
// set-up.
//
// A block gets its plan on its second evaluation (its first with ZEL_PLAN_CHECK=1). The plan
// holds one op per cell from the block's index: a copy of the source cell and, for a word that
// held a function, that function and the argument facts of its spec layout. Plans are trusted
// for nothing: every op compares its live cell with its copy and every call the word's current
// value with its callee before use; any difference, a cell past the plan's end, tracing, or a
// form the plan does not cover sends that expression to the tree walker, which stays the
// reference evaluator. Planned code opens the same frames and values the walker opens, so
// errors (Where, Near, Stack), exits and the collector see the same thing.
//
// Plans live outside the arena (they hold copies, never arena addresses, so a stale plan can
// only miss its checks) and are all dropped at each collection, since a collection may move the
// node a plan is keyed by. A plan in use when that happens is freed once no plan is running.
//
// ZEL_PLAN_CHECK=1 plans every block at its first evaluation and, at each planned op, decodes the
// live cell the way the walker does and compares with the plan; a planned decision the walker
// would not take aborts the process with a report on stderr.
#pragma once
#include <cstring>
#include <memory>
#include <vector>

#include "datatypes/block.h"
#include "evaluator/infix_fast.h"
#include "evaluator/straight_call.h"
#include "evaluator/straight_program.h"
#include "evaluator/word_access.h"
#include "runtime/cell.h"

namespace zel::interpreter::plan {

// What the walker did with the cell when the plan was made: a value that evaluates to itself, a
// word holding a plain value, a get-word, a word calling a function, a set-word or set-path
// (whose value runs through the plan), a paren (run with a plan of its own), a path (run by the
// path evaluation without the walker's dispatch); WALK for everything else.
// PURE: an integer expression (below) starting at the cell. SET_FIELD: a set-path of words
// whose value is a pure expression, stored without the walk into an object field or over a
// map's entry.
// PAREN_OPERATOR: a paren followed by a word holding an operator on integer arithmetic (add,
// subtract, multiply, remainder) and a paren (`(fib n - 1) + (fib n - 2)`).
// PREDICATE: a CALL of a datatype predicate routine (`integer? value`): with a word holding a
// plain value as its whole argument, the answer is the comparison of the value's type, taken
// without the call, which could neither raise nor be seen; else the op runs as a CALL.
// SET_VALUE: a set-word whose value is one cell, a self-evaluating value (kept in `callee`) or a
// word holding a plain value; SET_PURE: a set-word whose value is a pure expression. Either is
// stored without the walk, so without the set-word's frame, when nothing in it can raise or be
// seen: the value at hand (not unset!), no operator the plan did not see after it, a word whose
// value cell one indexed access reaches outside an object. Else the op runs as a SET_WORD (for
// good when the plan's picture no longer holds).
// CONDITIONAL: a CALL of if, either or unless taking its branches as literal blocks (`pure`
// says which): run by the conditionals' own planned call, else as a CALL.
// BLOCKS: a CALL of a native whose arguments are all literal blocks it takes directly (until,
// forever, while, any, all, case): when they are literal blocks in the code, they are pushed
// and the native runs in the frame the general call opens, without its call record; else it
// runs as a CALL. `pure` is kCaseBlocks for case, which its planned call may run without its
// frames (case_plan.cpp).
// PICK: a CALL of the action pick: with a word holding an any-block! as its first argument and
// an integer as its second (a pure expression, an integer literal or a word holding one), the
// picked value is taken without the call, which could neither raise nor be seen; else it runs as
// a CALL. SET_PICK: a set-word whose value is such a pick (the next op a PICK): the picked value
// stored as SET_VALUE stores, when it can be picked so; else it runs as a SET_WORD.
// LENGTH: a CALL of the action length? (length_plan.cpp): with a word holding a string! or an
// any-block! as its argument, the length is taken without the call; else it runs as a CALL.
// MAKE_MAP: a CALL of the action make of two arguments: when they are `map! reduce [...]` (the
// word map! holding the datatype, the word reduce the native the plan saw, a literal block, no
// operator taken after it), the block reduce makes is held by nothing but make's argument (the
// code reduce runs cannot reach it), so the map takes it over instead of copying it; else, or
// when the checks fail, it runs as a CALL.
// STEP: a CONST or VALUE_WORD (its `alt`) holding an integer, followed by an operator the
// in-place infix step does and an integer operand (`j = 1`; the step below): as an expression,
// the three cells are done in place when the operator word still holds that op! and both
// operands are integers; else it runs as its own kind.
enum Kind : u8 {
  WALK = 0,
  CONST,
  VALUE_WORD,
  GET_WORD,
  CALL,
  SET_WORD,
  SET_PATH,
  PAREN,
  PATH,
  PURE,
  PAREN_OPERATOR,
  PREDICATE,
  CONDITIONAL,
  BLOCKS,
  PICK,
  LENGTH,
  MAKE_MAP,
  // the ops run_expression tries before run_first, from here on: a step, then the ops that store
  // a value they took without the walk
  STEP,
  SET_FIELD,
  SET_PICK,
  SET_VALUE,
  SET_PURE
};

// An expression of integer literals, words holding integers, two-element paths reading an
// integer field of an object (`point/x`, its index found through the field cache) or the
// integer a map holds under a word key (`counts/red`, `counts/:colour`), and parens
// holding one such expression, joined by the operators the in-place infix step does (+ - * % and
// comparisons): nothing in it can allocate, raise or be seen before it ends, so it runs on plain
// integers, and when any check or step fails the walker evaluates the whole expression afresh.
//
// A run first compares the expression's cells with their copies, a level at a time (level 0: the
// block's cells from the expression's start; level k: the cells of the k-th paren, found through
// its paren cell, which an earlier level holds and so has already been compared). Once they are
// the plan's, the operands and operators are known from the copies: the operands are loaded into
// registers (a word's value found by its binding), then each operator, its word checked to still
// hold the op! the plan saw, combines two registers (or a register and an integer literal) into
// the left one, in the walker's order.
// The value of a set-word may also take a series' length (`chars: chars + length? name`): the
// word `length?` still holding that action, and a word holding a string! or an any-block! the
// action's typeset accepts, whose length is read without the call, which could neither raise
// nor be seen. The call's argument would take an operator after its word, so that load ends its
// level, and the set-word's op checks that no operator follows it, as for any other value.
inline constexpr i32 kMaxPureSteps = 32;
// The series a LOAD_LENGTH reads (its typeset permitting): their length is read in place.
inline bool length_series_q(u32 type) { return type == TYPE_STRING || block::any_block_q(type); }
inline constexpr i32 kMaxPureParens = 8;
struct PureLevel {
  u8 holder;    // level k > 0: the level holding the paren cell
  u16 index;    // level k > 0: the paren cell's index in its holder
  i32 length;   // the level's cells: exactly the expression
  u32 copy;     // index in PureExpr::copies of the copy of its first cell
  u32 end = 0;  // level k > 0: the paren's tail in bytes from its buffer's data (16-byte levels)
};
enum PureLoadKind : u8 { LOAD_INTEGER, LOAD_WORD, LOAD_FIELD, LOAD_LENGTH };
struct PureLoad {
  PureLoadKind kind;
  u8 reg;    // the register it loads
  u8 level;  // where its cell is
  u16 index;
  i32 value;  // LOAD_INTEGER: the literal
  u32 node;   // LOAD_WORD: the word's binding; LOAD_LENGTH: the binding of the word `length?`
  u32 slot;
  Cell head;   // LOAD_FIELD: the path's head word; LOAD_LENGTH: the action the word held
  Cell field;  // LOAD_FIELD: the path's field word; LOAD_LENGTH: the argument's typeset
};
struct PureOperator {
  InfixStep infix;  // what the operator does in place
  u8 left;          // the register of its left operand and of its result
  u8 right;         // the register of its right operand, unless `literal?`
  bool literal;     // the right operand is the integer literal `value`
  i32 value;
  u32 node;  // the operator word's binding
  u32 slot;
  Cell op;  // the op! the word held
};
struct PureExpr {
  std::vector<PureLevel> levels;  // each paren's after the level holding it
  std::vector<Cell> copies;
  std::vector<PureLoad> loads;          // in the walker's order
  std::vector<PureOperator> operators;  // in the walker's order; none: one operand alone
  i32 span = 0;                         // the block's cells the expression covers
  bool field = false;                   // a load reads a field
  bool length = false;                  // a load takes a series' length (LOAD_LENGTH)
  u32 operator_node = 0;                // the binding every operator word shares, or 0
  // One operator on two of the block's cells (`j + 1`, `acc + j`): no paren, no field, three
  // cells; run by a path of its own without the general run's loops.
  bool flat = false;
};

inline constexpr i32 kMaxArgs = 8;
inline constexpr u32 kCaseBlocks = 1;  // Op::pure of a BLOCKS op calling case

struct Op {
  Cell source;  // the cell at this position when the plan was made
  Cell callee;  // CALL, PREDICATE: the function value the word held; a step's left operand (below)
                // and PAREN_OPERATOR: the op! the operator word held; SET_VALUE: the value cell
  u8 kind;
  u8 arity;      // CALL: required arguments
  u8 blocks;     // CALL: trailing literal-block arguments the native takes directly
  u8 checked;    // CALL: bit i set when argument i's typeset does not accept every type
  u8 locals;     // CALL of a function: its local cells
  u8 alt = WALK;         // PURE, SET_FIELD, SET_PURE, SET_VALUE: the kind the cell has alone,
                         // taken once the op fails; STEP: the kind it runs as without the step
  bool stepped = false;  // CALL: a step (below) is recorded in the cells its arguments may take
  u32 typesets;          // CALL: index in Plan::typesets of its `arity` argument typesets
  u32 pure = 0;          // PURE, SET_FIELD, SET_PURE: index in Plan::pures (of the value's);
                         // PREDICATE: the datatype tested; CONDITIONAL: which one
  struct Plan* sub = nullptr;  // PAREN, PAREN_OPERATOR: its cells' plan, made on its first run
  // An integer literal or a word holding an integer followed by an operator the in-place infix
  // step does and its right operand (`n - 1`): what the operator does, so an argument of that
  // shape is computed without decoding the operator again, once the operator cell is seen to
  // hold that op! still.
  InfixStep step{};
};
static_assert(sizeof(Op) == 64, "ops are indexed by a shift");

// The straight part of a block: its leading expressions that each store or deliver a value taken
// without the walk (a set-word followed by a pure expression, a step, one plain cell or a call of
// a small pure function; a pure expression, a step, a self-evaluating value, a word holding a
// plain value or such a call alone) or leave the loop whose body the block is (`if` with such a
// condition or call and the branch `[break]` or `[continue]`), which a loop body runs with one
// comparison of all their cells at once and no entry per expression (run_straight). Nothing in
// them can raise, allocate or be seen, bar a loop call (VALUE_LOOP, straight_loop.h), after which
// the run goes on only when the call ran nothing but its inner body's own straight part.
// Besides: a set-path of two words (the last possibly a get-word: a map's key) whose value is a
// pure expression, stored as a SET_FIELD op stores it (`path`); a set-word whose value is a pick
// of a word's block by an integer (VALUE_PICK, as a SET_PICK op takes it: `colour: pick colours
// (i % 5) + 1`), its index a pure expression (`pick_pure`), an integer literal or a word.
// VALUE_LOOP: a loop call (straight_loop.h), its op in Plan::ops at `index`, its inner body's
// trust kept under Straight::loop_owners[loop].
// VALUE_CALL: a call of a small pure function (straight_call.h), Straight::calls[index].
enum StraightValue : u8 { VALUE_PURE, VALUE_STEP, VALUE_CELL, VALUE_PICK, VALUE_LOOP, VALUE_CALL };
struct StraightExpr {
  u16 value_at;  // the value's first cell, counted from the block's index
  u16 after;     // the cell after the expression
  // VALUE_PURE: the expression in Plan::pures; VALUE_STEP, VALUE_PICK: its op in Plan::ops;
  // VALUE_CALL: the call in Straight::calls
  u32 index;
  StraightValue value;
  bool set;  // a set-word (a set-path when `path`) before the value stores it
  bool path;
  bool pick_pure;  // VALUE_PICK: the index is the expression Plan::pures[pick_index]
  u32 pick_index;
  bool word_after;  // a word follows the expression: whether it now holds an operator is tested
  bool exit;        // `if value [break]` (or continue), its exit at Straight::exits[exit_index]
  u32 exit_index;
  u32 loop = 0;  // VALUE_LOOP: its index in Straight::loop_owners
};
// What an exit expression relies on beyond its cells: its `if` native, the branch block's word
// and the exit native that word held, and the code of that exit.
struct StraightExit {
  u32 op;  // the `if` op in Plan::ops
  u32 code;
  Cell word;
  Cell fn;
};
// A loop whose body is only its straight part, and which runs nothing else between two runs of
// the body but its own bookkeeping, trusts the part from the second run on: nothing it does can
// change the cells of the block, of its parens, paths or exits' branch blocks (it stores only
// into value cells, fields and map entries, checked to lie outside them), nor move a value cell,
// add or remove a field or a map's key (it allocates nothing, and stores over live entries only),
// so a trusted run compares none of those cells and finds no value cell again: it runs the part's
// register list over the cells the run before it found, and still checks every value it reads
// (an integer, a plain value); the op! or native a word held it takes as that run found it. A
// field or entry a path names by a word is such a cell too, while the part stores nothing into
// the path's holder word; one a get-word names (a map's key that changes), a set-path's store
// other than over the field its value read first, and a pick are found afresh at every run.
struct Straight {
  // the cells its expressions cover from the block's index, and the word after the last when
  // one follows
  std::vector<Cell> copies;
  std::vector<StraightExpr> exprs;
  std::vector<StraightExit> exits;
  std::vector<StraightCall> calls;
  i32 end = 0;  // the cells its expressions cover; 0 once given up
  // The series whose cells a trusted run does not compare: the block's, and those of the parens
  // and branch blocks among its copies and its pure expressions' copies, and its callees' bodies.
  std::vector<u32> blocks;
  // The loop run that trusts it (its Body's owner number; 0: none) and the value cells its last
  // run found, in order (kMaxStraightCells once a run resolved it).
  u64 owner = 0;
  std::vector<const Cell*> cells;
  // What a trusted run does (straight_program.h), made at the first run that resolved the part:
  // 0 not made yet, 1 made, -1 a part the list cannot hold (never trusted).
  std::vector<RegOp> program;
  signed char program_state = 0;
  // What the run that last made it trusted found (straight_loop.h): the cells whose values its
  // tests took, the cells it and its loop store into, and the series of those stores (0: a
  // frame's values). A straight part calling this one's loop takes them as its own.
  std::vector<const Cell*> trust_tested;
  std::vector<const Cell*> trust_stored;
  std::vector<u32> trust_nodes;
  // Per loop call of the part, the owner number its inner body's trust is kept under.
  std::vector<u64> loop_owners;
  // Set by a run that stopped after a loop call that ran code the part does not cover, or that
  // an exit passed through (no failed check: the part is kept); taken by run_straight before it
  // answers.
  bool loop_stopped = false;
  KeyCache keys;  // the map entries its trusted runs found by a get-word's key
};
inline constexpr i32 kMaxStraightCells = 64;
// The owner numbers of loop runs, one per loop body a loop native runs (see Straight).
inline u64 straight_owners = 0;

struct Plan {
  i32 head = 0;         // the block's index the plan starts at
  std::vector<Op> ops;  // one per cell from there on
  std::vector<Cell> typesets;  // grows when an op is decoded again: no reference kept across a run
  std::vector<std::unique_ptr<Plan>> subs;  // owns the plans of its parens
  std::vector<PureExpr> pures;
  Straight straight;
};

// The table's slots: a direct-mapped cache keyed by the block's node and index. `epoch` is the
// collector's epoch the slots belong to.
inline constexpr u32 kSlotBits = 12;
struct Slot {
  u32 node = 0;
  i32 head = 0;
  i32 seen = 0;
  std::unique_ptr<Plan> plan;
};
struct Slots {
  Slot slot[1u << kSlotBits];
  u32 epoch = 0;
};
extern Slots* slots;
extern const u32* collector_epoch;

inline u32 slot_of(u32 node, i32 head) {
  return ((node ^ static_cast<u32>(head) * 0x9E3779B1u) * 0x9E3779B1u) >> (32 - kSlotBits);
}

Plan* find_slow(const Cell* code);

// The plan the block `code` has now in its slot, if any; unlike find, changes nothing.
inline Plan* cached(const Cell* code) {
  const i32 head = static_cast<i32>(code->data1);
  const Slot& s = slots->slot[slot_of(code->data2, head)];
  if (s.node == code->data2 && s.head == head && s.plan && slots->epoch == *collector_epoch) {
    return s.plan.get();
  }
  return nullptr;
}

// The plan of the block `code` (a block cell whose index is where evaluation starts), or null
// when it has none yet.
inline Plan* find(const Cell* code) {
  Plan* const plan = cached(code);
  return plan != nullptr ? plan : find_slow(code);
}

// Decodes the pure expression of exactly `length` cells at `cells` (a function's body) into `e`,
// a word bound to the function's context `node` by a slot below `arity` taken as that argument
// (a LOAD_WORD of its binding) whatever it holds now: false unless the cells form one with an
// operator and no field.
bool decode_body_expression(PureExpr& e, const Cell* cells, i32 length, u32 node, u32 arity);

// The integer field a two-element path `word/field` reads from an object, or null (another
// shape or holder, a missing field, another type). Reads only; never raises.
const Cell* field_of(const Cell* path);

// A VALUE_WORD op of `p` whose word `live` (its source) now holds a function the plan may call,
// as a word defined after the plan was made: decoded again as the call it now is (true); false,
// the op left as it is, for any other value. The op's index in the plan is unchanged.
bool redecode_call(Plan& p, Op& op, const Cell* live);

// The plan of a paren's cells, owned by the plan holding `op`.
Plan* paren_plan(Plan& p, Op& op);

// The op for absolute position `pos`, or null.
inline Op* op_at(Plan& p, i32 pos) {
  const auto i = static_cast<std::size_t>(pos - p.head);
  return i < p.ops.size() ? &p.ops[i] : nullptr;
}

inline bool same_cell(const Cell* a, const Cell* b) {
  return a->header == b->header && a->data1 == b->data1 && a->data2 == b->data2 &&
         a->data3 == b->data3;
}

// The same cell but for the new-line flag (a set-path starting a line carries it on its first
// word).
[[gnu::always_inline]] inline bool same_but_line(const Cell* a, const Cell* b) {
  u64 x[2], y[2];
  std::memcpy(x, a, sizeof x);
  std::memcpy(y, b, sizeof y);
  // the header is the low half of the first eight bytes
  return (((x[0] ^ y[0]) & ~static_cast<u64>(kNewLineFlag)) | (x[1] ^ y[1])) == 0;
}

// same_cell over `n` cells, without a branch per cell.
inline bool same_cells(const Cell* a, const Cell* b, i32 n) {
  using Pair = u64 __attribute__((vector_size(16)));
  Pair diff{0, 0};
  for (i32 i = 0; i < n; ++i) {
    Pair x, y;
    std::memcpy(&x, &a[i], sizeof x);
    std::memcpy(&y, &b[i], sizeof y);
    diff |= x ^ y;
  }
  return (diff[0] | diff[1]) == 0;
}

extern bool check_mode;

// Held while a plan runs: plans dropped meanwhile are freed when the last running one ends.
struct RunningCount {
  i32 depth = 0;
  bool dropped = false;  // plans wait to be freed
};
extern RunningCount running;
void free_dropped();
class Running {
 public:
  Running() { ++running.depth; }
  ~Running() {
    if (--running.depth == 0 && running.dropped) free_dropped();
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
};

// Evaluates one expression of `code` (the block the plan is of) at `pos` as eval_expression does
// with functions not taken as values, through the plan's op for `pos` when its checks hold.
i32 run_expression(Plan& p, const Cell* code, i32 pos, i32 end, bool no_infix, bool push);

// Runs the straight part of the block `code` (the block of `p`, its index `head`, `end` its live
// tail) in the current value area as the walker would run those expressions, no trace run being
// active: answers the position of the first expression it did not run (`head` when it ran none),
// the value of the last one it ran delivered as the block's value so far; after an exit, the
// exit is pending as its native's walk would leave it. It stops at the first expression whose
// checks fail (the walker's part from there), and for good at any failure.
// `owner`: the loop run's number when nothing but the body runs between two of its runs, bar the
// loop's own store into the value cell of the word `written` (null: none) as assign_direct
// stores, else 0. A run that runs the whole body through its straight part leaves the part
// trusted by that loop run (see Straight), which the next run then takes on trust; any other run
// ends the trust.
// `again` (null: none): what the loop does between two runs, for a trusted run that ran the whole
// body to run the next at once (LoopAgain).
struct LoopAgain;
i32 run_straight(Plan& p, const Cell* code, i32 head, i32 end, u64 owner, const Cell* written,
                 const LoopAgain* again = nullptr);

// What a loop does between two runs of its body, taken by a trusted run that ran the whole body
// given the body's value (not yet delivered): the body runs again at once, trusted, while the
// answer is true; on false nothing was changed, and the loop takes the run's value, delivered
// into its value area (arguments[0]), as after any run. Between two such runs the loop's native
// does nothing else; nothing a trusted run of the whole body does can trace, collect, or change the
// block. AGAIN_UNTIL: true while the value is false or none (an unset! value is the loop's to
// refuse); AGAIN_ALWAYS: true; AGAIN_STEP: `next` does the loop's bookkeeping for the next run (its
// own store, as the trust allows: see Straight) and answers.
enum AgainKind : u8 { AGAIN_UNTIL, AGAIN_ALWAYS, AGAIN_STEP };
struct LoopAgain {
  AgainKind kind;
  bool (*next)(void* loop, const Cell* value) = nullptr;
  void* loop = nullptr;
};

// An evaluated argument whose op is PURE (no trace run active): pushes its value as the walker's
// argument fetch would, with the look-ahead of whatever operator follows the planned cells;
// answers the index after it, or -1, having pushed nothing, when the walker must fetch it.
i32 push_pure(Plan& p, Op& op, const Cell* code, i32 pos, i32 end);

// The value of the PURE op's expression at `pos`, as push_pure takes it but neither pushed nor
// looked past; false, the op then taking its cell alone, when the walker must evaluate it.
bool pure_value_at(Plan& p, Op& op, const Cell* code, i32 pos, i32 end, Cell* result);

// The value of the STEP op's three cells at `pos` (the op's cell compared with its copy first),
// neither pushed nor looked past; false when the op must run as its own kind.
bool step_value_at(const Op& op, const Cell* code, i32 pos, i32 end, Cell* result);

// The plan runner's test for other units: true when the walker's look-ahead after a value the plan
// ran ending before `after` could take an operator there (a word holding an op!, or one whose
// value is not at hand). Out of line: the runner's own copy stays inline in its hot paths.
bool operator_after_q(const Cell* code, i32 after, i32 end);

// A BLOCKS op of case (its word `live` checked to hold the native) whose literal block is at
// `pos`: the call run without its frames when nothing in it can raise or be seen, or in frames
// opened once its branch is chosen (case_plan.cpp); -1, having done nothing, when case must run
// as the op runs any native taking blocks.
i32 run_case(const Op& op, const Cell& live, const Cell* code, i32 pos, i32 end, bool push);

// A LENGTH op (see its kind) at `pos`, its word `live`: -1 when the word no longer holds the
// action, else the position after the call, run without the call when it can be.
i32 run_length(Plan& p, const Op& op, const Cell& live, const Cell* code, i32 pos, i32 end,
               bool push);

// A MAKE_MAP op's call, its word at `pos - 1` (copied to `name`) checked to hold op.callee: as
// run_call, the map taking over the block reduce made when the op's arguments are the shape its
// kind names.
i32 run_make_map(Plan& p, const Op& op, const Cell* code, i32 pos, i32 end, bool push,
                 const Cell* name);

// The check mode's comparison of a recorded step with what the walker decodes from the op!
// `op` held by the operator word `live`: aborts when they differ.
void check_step(const Op& left, const Cell* op, const Cell* live);

// The check mode's lock step for what has no effect but its value: the walker evaluates the
// `span` cells at `pos` too and must answer `planned`.
void check_value(const Cell* code, i32 pos, i32 span, const Cell* planned);

// A call decoded by the plan, the word at `pos - 1` (copied to `name`) checked to still hold
// op.callee: pushes and calls it as the walker does, its arguments run through the plan too.
i32 run_call(Plan& p, const Op& op, const Cell* code, i32 pos, i32 end, bool push,
             const Cell* name);

// Reads ZEL_PLAN_CHECK; drops every plan.
void init();

// The check mode's test of a trusted run of the straight part of `p` over the block `code` from
// `head`: the cells it no longer compares are still the copies (else aborts).
void check_trusted(const Plan& p, const Cell* code, i32 head);

// The check mode's report of a planned decision or value the walker does not share: aborts.
[[noreturn]] void report_mismatch(const char* what, const Cell* live);

// The check mode's comparison of a CALL op with what the walker decides for the live word:
// aborts when they differ.
void check_call(const Plan& p, const Op& op, const Cell* live);

// True when the word `live` of a call op holds the callee the op was decoded for still (its
// value at hand and the op's copy); the check mode compares that with the walker's decision.
// False, having done nothing, when the walker must run the call.
[[gnu::always_inline]] inline bool callee_held_q(const Plan& p, const Op& op, const Cell* live) {
  const Cell* fn = direct_value(live);
  if (fn == nullptr || !same_cell(fn, &op.callee)) return false;
  if (check_mode) check_call(p, op, live);
  return true;
}

}  // namespace zel::interpreter::plan

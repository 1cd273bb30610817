// A loop inside a loop body's straight part (block_plan.h, Straight): `until [...]` or
// `forever [...]`, a word holding one of those natives followed by a literal block. It is called
// as the planned call of a native taking literal blocks calls it (the same frames, so errors,
// exits and the collector see what the walker's call leaves), and the straight run goes on after
// it only when every run of the inner body ran whole through the inner body's own straight part:
// then the call changed nothing but value cells that part stores into, allocated nothing and
// could not be seen, as for any other expression of the part.
//
// The inner body's trust carries over from one call of the loop to the next when the outer part
// runs trusted: nothing ran between the two calls but the outer part and its loop's bookkeeping,
// whose stores and tests the outer part's resolution checked together with the inner body's
// (Straight::trust_*). The inner loop's Body takes that owner number through `loop_handoff`.
// While that trust holds, a trusted outer run runs the inner body's list itself, without the
// loop's frames (nested_body): nothing those runs do can raise, allocate or be seen, and a run
// that stops short is undone and left to the call.
#pragma once
#include <cstddef>

#include "runtime/cell.h"

namespace zel::interpreter::plan {

struct Plan;
struct Straight;
enum AgainKind : u8;
struct StraightExpr;

// Set by the straight run just before it calls the loop native, taken (and cleared) by the first
// Body the native makes: the owner number its body's trust is kept under, and where it tells
// whether a run of its body did not run whole through the straight part (`whole` set false).
struct LoopHandoff {
  u64 owner = 0;
  bool* whole = nullptr;
};
inline LoopHandoff loop_handoff;

// Counts the runs that stopped after a loop call (Straight::loop_stopped), at any depth: a call
// during which it moved ran code the straight part does not cover.
inline u64 loop_stops = 0;
void note_loop_stop(Straight& s);

// The op at `at` of the plan is such a loop, its block after it: sets `x` to run it (its value
// VALUE_LOOP) and answers true.
bool straight_loop(Plan& p, i32 at, StraightExpr& x);

enum LoopRun : u8 {
  LOOP_NOT_RUN,  // nothing done: the walker takes the expression
  LOOP_WHOLE,    // every run of the inner body ran whole through its straight part
  LOOP_PARTLY,   // the call ran other code: the straight run stops after it, its value delivered
  LOOP_EXIT,     // an exit passes through the call, pending
};

// The most value cells a body run without its loop's frames stores into (run_nested in
// straight_program.cpp keeps them).
inline constexpr std::size_t kNestedStores = 8;

// The plan of the body of the loop call `x` of the part of `p` when a trusted run of that part
// may run the loop without its frames (straight_program.h, run_program): the body's part is
// trusted under the owner number the call would hand it and is its whole body, has no loop call
// of its own and stores into the value cells its resolving run found only (no set-path: the
// entry a get-word's key names is found afresh by each run), at most kNestedStores of them; the
// stacks have the room the call checks for. `kind` is set to the loop's: AGAIN_UNTIL or
// AGAIN_ALWAYS. Else null.
Plan* nested_body(Plan& p, const StraightExpr& x, AgainKind* kind);

// Calls the loop of expression `x` of the part of `p` over the block `code` from `head` (its word
// and block checked to be their copies, the word to hold the native), its inner body's trust
// kept under `owner`. The loop's value is then the value area's (arguments[0]). `inner` is given
// the inner body's part when the call left it trusted under `owner` (else null).
LoopRun call_straight_loop(Plan& p, const StraightExpr& x, const Cell* code, i32 head, u64 owner,
                           const Straight** inner);

}  // namespace zel::interpreter::plan

// The entries of the natives this evaluator supplies: function makers, dispatching natives and
// do, non-local exits, try and catch, and the small natives registered with them. Each follows
// the native calling convention of natives.h.
#pragma once
#include "runtime/cell.h"

namespace zel::natives {

void func_star(bool check, const i32* refinements);
void function_star(bool check, const i32* refinements);
void does_star(bool check, const i32* refinements);
void has_star(bool check, const i32* refinements);
void switch_star(bool check, const i32* refinements);
void case_star(bool check, const i32* refinements);
// case's run, in its frame with its block argument pushed, once its planned call has chosen the
// branch at `at` of that block, its conditions having been taken without the walker: the branch
// runs from its head (`from` -1), or from `from`, where a run of its straight part stopped.
void case_chosen(i32 at, i32 from);
void do_star(bool check, const i32* refinements);
void get_star(bool check, const i32* refinements);
void set_star(bool check, const i32* refinements);
void construct_star(bool check, const i32* refinements);
void value_q_star(bool check, const i32* refinements);
void try_star(bool check, const i32* refinements);
void break_star(bool check, const i32* refinements);
void continue_star(bool check, const i32* refinements);
void exit_star(bool check, const i32* refinements);
void return_star(bool check, const i32* refinements);
void throw_star(bool check, const i32* refinements);
void catch_star(bool check, const i32* refinements);
void extend_star(bool check, const i32* refinements);

}  // namespace zel::natives

// The costs of calls and non-local exits in the interpreter: recursive calls, a function that
// ends with `return` against the same function without it, and a loop left with `break`
// against one that ends normally. return and break travel as a pending status checked after
// each expression, so the exits should cost little more than the plain forms.
#include <benchmark/benchmark.h>

#include "tests/harness/eval_setup.h"

namespace zel {
namespace {

using namespace eval_harness;

Cell w(const char* text) { return global(text); }
Cell sw(const char* text) { return global(text, TYPE_SET_WORD); }
Cell i(i32 v) { return integer(v); }

void fresh() {
  start_runtime();
  start_evaluator();
}

// Out of line so that an instruction-count profiler can collect just the measured work
// (valgrind --tool=callgrind --toggle-collect='*measured_eval*').
[[gnu::noinline]] Cell measured_eval(Cell* code) { return eval(code); }

void run(benchmark::State& state, Cell* code, i64 items) {
  for (auto _ : state) benchmark::DoNotOptimize(measured_eval(code));
  state.SetItemsProcessed(state.iterations() * items);
}

// fib: func [n] [switch/default n [0 [0] 1 [1]] [(fib n - 1) + (fib n - 2)]]; fib 20
void BM_RecursiveCalls(benchmark::State& state) {
  fresh();
  Cell* path = block_of({w("switch"), w("default")}, TYPE_PATH);
  Cell* body = block_of(
      {*path, name("n"), *block_of({i(0), *block_of({i(0)}), i(1), *block_of({i(1)})}),
       *block_of({*block_of({w("fib"), name("n"), w("-"), i(1)}, TYPE_PAREN), w("+"),
                  *block_of({w("fib"), name("n"), w("-"), i(2)}, TYPE_PAREN)})});
  set_global("fib", make_function(block_of({name("n")}), body));
  run(state, block_of({w("fib"), i(20)}), 21891);  // calls of fib 20
}
BENCHMARK(BM_RecursiveCalls);

// loop 1000 [f 1] with f: func [x] [x + 1], or ending in `return x + 1`
void calls(benchmark::State& state, bool with_return) {
  fresh();
  Cell* body = with_return ? block_of({w("return"), name("x"), w("+"), i(1)})
                           : block_of({name("x"), w("+"), i(1)});
  set_global("f", make_function(block_of({name("x")}), body));
  run(state, block_of({w("loop"), i(1000), *block_of({w("f"), i(1)})}), 1000);
}
void BM_CallPlain(benchmark::State& state) { calls(state, false); }
void BM_CallEndingWithReturn(benchmark::State& state) { calls(state, true); }
BENCHMARK(BM_CallPlain);
BENCHMARK(BM_CallEndingWithReturn);

// loop 1000 [loop 1 [n: 1]] against loop 1000 [loop 1 [n: 1 break]]
void loops(benchmark::State& state, bool with_break) {
  fresh();
  Cell* inner = with_break ? block_of({sw("n"), i(1), w("break")}) : block_of({sw("n"), i(1)});
  run(state, block_of({w("loop"), i(1000), *block_of({w("loop"), i(1), *inner})}), 1000);
}
void BM_LoopEndingNormally(benchmark::State& state) { loops(state, false); }
void BM_LoopLeftWithBreak(benchmark::State& state) { loops(state, true); }
BENCHMARK(BM_LoopEndingNormally);
BENCHMARK(BM_LoopLeftWithBreak);

}  // namespace
}  // namespace zel

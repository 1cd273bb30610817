// The loop natives: a loop left with `break` against the same loop ending normally (the exit
// travels as a pending status consumed by the loop frame, so it should cost at most twice the
// plain loop), and the per-iteration cost of loop, repeat, while and foreach.
#include <benchmark/benchmark.h>

#include "tests/harness/eval_setup.h"

namespace zel {
namespace {

using namespace eval_harness;

Cell w(const char* text) { return global(text); }
Cell sw(const char* text) { return global(text, TYPE_SET_WORD); }
Cell i(i32 v) { return integer(v); }

// The runtime with the loop natives under their words (the harness's own loop replaced).
void fresh() {
  start_runtime();
  start_evaluator();
  const Cell block_type = type_value(TYPE_BLOCK);
  define("loop", TYPE_NATIVE, 8,
         block_of({name("count"), *types({TYPE_INTEGER}), name("body"), *block_of({block_type})}));
  define("repeat", TYPE_NATIVE, 9,
         block_of({name("word", TYPE_LIT_WORD), name("value"), name("body")}));
  define("while", TYPE_NATIVE, 6, block_of({name("cond"), name("body")}));
  define("foreach", TYPE_NATIVE, 11,
         block_of({name("word", TYPE_LIT_WORD), name("series"), name("body")}));
  define_op("<", define("lesser?", TYPE_NATIVE, 28, block_of({name("value1"), name("value2")})));
}

void run(benchmark::State& state, Cell* code, i64 items) {
  for (auto _ : state) benchmark::DoNotOptimize(eval(code));
  state.SetItemsProcessed(state.iterations() * items);
}

// loop 1000 [loop 1 [n: 1]] against loop 1000 [loop 1 [n: 1 break]]
void loops(benchmark::State& state, bool with_break) {
  fresh();
  Cell* inner = with_break ? block_of({sw("n"), i(1), w("break")}) : block_of({sw("n"), i(1)});
  run(state, block_of({w("loop"), i(1000), *block_of({w("loop"), i(1), *inner})}), 1000);
}
void BM_NativeLoopEndingNormally(benchmark::State& state) { loops(state, false); }
void BM_NativeLoopLeftWithBreak(benchmark::State& state) { loops(state, true); }
BENCHMARK(BM_NativeLoopEndingNormally);
BENCHMARK(BM_NativeLoopLeftWithBreak);

// repeat k 1000 [n: k]
void BM_Repeat(benchmark::State& state) {
  fresh();
  run(state, block_of({w("repeat"), w("k"), i(1000), *block_of({sw("n"), w("k")})}), 1000);
}
BENCHMARK(BM_Repeat);

// n: 0 while [n < 1000] [n: n + 1]
void BM_While(benchmark::State& state) {
  fresh();
  Cell* code = block_of({sw("n"), i(0), w("while"), *block_of({w("n"), w("<"), i(1000)}),
                         *block_of({sw("n"), w("n"), w("+"), i(1)})});
  run(state, code, 1000);
}
BENCHMARK(BM_While);

// foreach v data [n: v] over 1000 integers
void BM_Foreach(benchmark::State& state) {
  fresh();
  Cell* data = block::push_only_star(1000);
  for (i32 k = 0; k < 1000; ++k) {
    const Cell v = i(k);
    block::append_cell(data, &v);
  }
  run(state, block_of({w("foreach"), w("v"), *data, *block_of({sw("n"), w("v")})}), 1000);
}
BENCHMARK(BM_Foreach);

}  // namespace
}  // namespace zel

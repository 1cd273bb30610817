// find on a hash! of 100,000 distinct integers, answered through its index, against the same
// search on a block! of the same cells, which scans them (half of them on average for the keys
// drawn here).
#include <benchmark/benchmark.h>

#include "datatypes/block.h"
#include "datatypes/block_find.h"
#include "datatypes/hash.h"
#include "runtime/stack.h"
#include "tests/harness/eval_setup.h"

namespace zel {
namespace {

using namespace eval_harness;

constexpr i32 kCount = 100000;

Cell* filled(bool hashed) {
  const Cell none{TYPE_NONE, 0, 0, 0};
  Cell* series = stack::push(&none);
  block::make_at(series, kCount);
  for (i32 i = 0; i < kCount; ++i) {
    const Cell v = integer(i);
    block::append_cell(series, &v);
  }
  if (hashed) hash::index_block(series);
  return series;
}

void run(benchmark::State& state, bool hashed) {
  start_runtime();
  Cell* series = filled(hashed);
  const Cell first = integer(0);
  Cell* key = stack::push(&first);
  i32 next = 0;
  for (auto _ : state) {
    next = (next + 7919) % kCount;
    key->data2 = static_cast<u32>(next);
    const block_find::Match m = block_find::search(series, key, FindArgs{});
    if (m.index != next) state.SkipWithError("wrong answer");
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FindInHash(benchmark::State& state) { run(state, true); }
void BM_FindInBlock(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_FindInHash);
BENCHMARK(BM_FindInBlock);

}  // namespace
}  // namespace zel

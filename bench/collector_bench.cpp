// Allocation of small series with the collector on, and a full collection of a 100 MB heap
// (live blocks of strings interleaved with as much garbage, so that compaction moves data).
#include <benchmark/benchmark.h>

#include <cstring>

#include "runtime/collector.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/series.h"

namespace zel {
namespace {

void fresh_heap() {
  arena::reserve();
  memory::init();
  collector::init();
}

void BM_AllocateSmallSeries(benchmark::State& state) {
  fresh_heap();
  collector::state.active = true;
  const i32 bytes = static_cast<i32>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(memory::alloc_bytes(bytes));
  state.SetItemsProcessed(state.iterations());
  state.counters["cycles"] = collector::state.stats.cycles;
}
BENCHMARK(BM_AllocateSmallSeries)->Arg(16)->Arg(64)->Arg(256);

// Appends a string of `bytes` to the block held by `block`.
void append_string(Cell& block, i32 bytes) {
  const CellRoot keep(block);
  Cell s{TYPE_STRING, 0, memory::alloc_bytes(bytes), 0};
  SeriesBuffer* b = memory::series_of(s.data2);
  b->tail = b->offset + static_cast<u32>(bytes);
  const CellRoot keep_string(s);
  *series::alloc_tail_cell(memory::buffer_of(block.data2)) = s;
}

// About 50 MB live in blocks of 100 strings, and about 50 MB of garbage between them.
void BM_FullCollection100MB(benchmark::State& state) {
  constexpr u64 kHeap = u64{100} << 20;
  for (auto _ : state) {
    state.PauseTiming();
    fresh_heap();
    Cell root{TYPE_BLOCK, 0, memory::alloc_cells(16), 0};
    const CellRoot keep(root);
    u64 made = 0;
    while (made < kHeap) {
      Cell block{TYPE_BLOCK, 0, memory::alloc_cells(100), 0};
      const CellRoot keep_block(block);
      for (int i = 0; i < 100; ++i) {
        append_string(block, 200);
        memory::alloc_bytes(200);
        made += 2 * memory::stride(208);
      }
      *series::alloc_tail_cell(memory::buffer_of(root.data2)) = block;
      made += memory::stride(1600);
    }
    state.counters["heap_MB"] = static_cast<double>(memory::record.total) / (1 << 20);
    state.ResumeTiming();
    collector::do_cycle();
    state.PauseTiming();
    state.counters["after_MB"] = static_cast<double>(memory::record.total) / (1 << 20);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FullCollection100MB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace zel

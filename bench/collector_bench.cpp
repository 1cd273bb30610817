// The collector's costs: allocation of small series with the collector on; a full collection of
// a freshly booted system (a heap of a few MB, which fits the caches: what every collection of
// a small script costs); the same system holding a 100 MB live heap of ordinary values (objects,
// strings, blocks of numbers and words), a tenth of it replaced before each collection so that
// compaction has holes to close, marked with as many workers as the cores allow and with one;
// and a synthetic 100 MB heap of strings in blocks, half of it garbage interleaved with the live
// half, which stresses node release and compaction.
#include <benchmark/benchmark.h>

#include <cstring>

#include "runtime/collector.h"
#include "runtime/collector_probe.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/series.h"
#include "runtime/stack.h"
#include "startup/boot_load.h"
#include "startup/boot_payload.h"
#include "startup/start.h"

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
void BM_CollectHalfGarbage100MB(benchmark::State& state) {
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
BENCHMARK(BM_CollectHalfGarbage100MB)->Unit(benchmark::kMillisecond)->Iterations(5);


// Evaluates Zel source text at the top level of the booted system.
void run_zel(const char* source) {
  Cell* block = boot_load::push_text(reinterpret_cast<const unsigned char*>(source),
                                     static_cast<unsigned>(std::strlen(source)));
  boot_load::eval_top(block, "bench");
  stack::pop(1);
}

// 85000 items of about 1.2 KB each: an object of four fields (a string and a block among
// them), a copied text of 180 characters and a block of ten integers and four words.
constexpr const char* kLiveHeap = R"(
text: {Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation.}
item: func [i] [
    reduce [
        make object! [id: i name: copy "item" tags: [alpha beta gamma] score: i * 2]
        copy text
        copy [1 2 3 4 5 6 7 8 9 10 alpha beta gamma delta]
    ]
]
heap: make block! 85000
repeat i 85000 [append/only heap item i]
)";
// Replaces every tenth item, leaving holes all over the heap.
constexpr const char* kChurn = "repeat i 8500 [poke heap i * 10 item i]";

// Boots the system once, for the benchmarks below. They are registered last: the boot installs
// the system's roots, which the bare heaps above must not see.
void boot_once() {
  static bool booted = false;
  if (booted) return;
  boot_payload::use(&boot_payload::kBuilt);
  startup::boot();
  booted = true;
}

// Registered before the live heap below is built.
void BM_CollectBootedSystem(benchmark::State& state) {
  boot_once();
  for (auto _ : state) collector::do_cycle();
  state.counters["heap_MB"] = static_cast<double>(memory::record.total) / (1 << 20);
}
BENCHMARK(BM_CollectBootedSystem)->Unit(benchmark::kMicrosecond);

// The argument is the number of marking workers (0: as many as the cores allow, as the system
// runs; 1: the collecting thread and one worker, as on a machine of two cores).
void BM_CollectLiveHeap100MB(benchmark::State& state) {
  static bool built = false;
  if (!built) {
    boot_once();
    run_zel(kLiveHeap);
    built = true;
  }
  collector::probe::set_marking_workers(static_cast<int>(state.range(0)));
  const int workers = collector::probe::marking_workers();
  for (auto _ : state) {
    state.PauseTiming();
    run_zel(kChurn);
    state.ResumeTiming();
    collector::do_cycle();
  }
  collector::probe::set_marking_workers(0);
  state.counters["heap_MB"] = static_cast<double>(memory::record.total) / (1 << 20);
  state.counters["workers"] = workers;
}
BENCHMARK(BM_CollectLiveHeap100MB)
    ->ArgName("workers")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace zel

// The lexer loading a generated 10 MB ASCII script (blocks, words of every kind, integers,
// strings, paths, comments) into values, with the collector as in the runtime or with
// collections outside the timing; and the same source only checked (scan mode).
// Throughput in bytes/s.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/collector.h"
#include "runtime/roots.h"
#include "services/lexer.h"
#include "startup/runtime_init.h"

namespace zel {
namespace {

void start_runtime() {
  static const bool started = [] {
    runtime::init();
    collector::state.active = true;
    return true;
  }();
  (void)started;
}

// About `size` bytes of script: function-like definitions over a vocabulary of 400 words.
std::string make_source(size_t size) {
  std::string s;
  s.reserve(size + 256);
  unsigned n = 1;
  auto word = [&](unsigned k) { return "name-" + std::to_string(k % 400); };
  while (s.size() < size) {
    n = n * 1103515245u + 12345u;
    const unsigned k = n >> 8;
    s += word(k) + ": func [" + word(k + 1) + " /local " + word(k + 2) + "] [\n";
    s += "    ; comment line " + std::to_string(k % 1000) + "\n";
    s += "    " + word(k + 3) + ": " + std::to_string(k % 100000) + " + " +
         std::to_string(k % 77) + "\n";
    s += "    if " + word(k + 4) + "/" + word(k + 5) + "/1 [print \"value of " + word(k) +
         " is\" " + word(k + 6) + "]\n";
    s += "    append " + word(k + 7) + " reduce ['" + word(k + 8) + " :" + word(k + 9) +
         " -" + std::to_string(k % 9999) + " (" + word(k + 10) + " * 2)]\n";
    s += "]\n";
  }
  return s;
}

const std::string& source() {
  static const std::string s = make_source(10u << 20);
  return s;
}

// How collections are charged to a load.
enum class Collect {
  // The collector active as in the runtime: the collections a run makes, or owes and makes at
  // the start of the next one (reclaiming the previous iteration's values), are timed.
  as_runtime,
  // The collector held off while the lexer runs; the values are reclaimed between iterations,
  // outside the timing.
  outside_timing,
};

void run(benchmark::State& state, const lexer::ScanOptions& options, Collect collect) {
  start_runtime();
  const std::string& text = source();
  const u32 cycles_before = collector::state.stats.cycles;
  for (auto _ : state) {
    collector::state.active = collect == Collect::as_runtime;
    {
      Cell result{TYPE_NONE, 0, 0, 0};
      const CellRoot keep(result);
      benchmark::DoNotOptimize(lexer::scan(&result, reinterpret_cast<const u8*>(text.data()),
                                           static_cast<u32>(text.size()), options, nullptr));
    }
    if (collect == Collect::outside_timing) {
      state.PauseTiming();
      collector::do_cycle();
      state.ResumeTiming();
    }
  }
  collector::state.active = true;
  state.counters["collections"] = benchmark::Counter(
      static_cast<double>(collector::state.stats.cycles - cycles_before),
      benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_LoadScript(benchmark::State& state) {
  run(state, lexer::ScanOptions{}, Collect::as_runtime);
}
BENCHMARK(BM_LoadScript)->Unit(benchmark::kMillisecond);

void BM_LoadScriptCollectingAfter(benchmark::State& state) {
  run(state, lexer::ScanOptions{}, Collect::outside_timing);
}
BENCHMARK(BM_LoadScriptCollectingAfter)->Unit(benchmark::kMillisecond);

void BM_ScanScript(benchmark::State& state) {
  lexer::ScanOptions options;
  options.scan = true;
  run(state, options, Collect::as_runtime);
}
BENCHMARK(BM_ScanScript)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zel

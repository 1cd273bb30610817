// Symbol interning: looking up names that are already symbols (the lexer's common case), and
// filling a fresh symbol table with new names (growth included).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runtime/case_folding.h"
#include "runtime/collector.h"
#include "runtime/memory.h"
#include "runtime/murmur.h"
#include "runtime/symbols.h"

namespace zel {
namespace {

// Brings up only memory, the collector, case folding, the hash seed and an empty symbol table,
// with no evaluator.
void fresh_runtime() {
  arena::reserve();
  memory::init();
  collector::init();
  case_::init();
  hash::init_seed();
  symbol_table::init();
}

std::vector<std::string> names(int n) {
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::string s = "word-";
    // The names are all distinct because i * 7919 grows with i and stays within int for 100000
    // names; for i = 3 the name is "word-23757".
    s += std::to_string(i * 7919);
    out.push_back(std::move(s));
  }
  return out;
}

void BM_InternExistingName(benchmark::State& state) {
  fresh_runtime();
  const auto all = names(static_cast<int>(state.range(0)));
  // Every name is interned before timing starts, so each timed make finds an existing symbol.
  for (const auto& s : all) symbol_table::make(s.data(), static_cast<i32>(s.size()));
  size_t i = 0;
  for (auto _ : state) {
    const auto& s = all[i++ % all.size()];
    benchmark::DoNotOptimize(symbol_table::make(s.data(), static_cast<i32>(s.size())));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InternExistingName)->Arg(1000)->Arg(100000);

void BM_InternNewNames(benchmark::State& state) {
  const auto all = names(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh runtime on each iteration, outside the timing, empties the table, so every name is
    // new and the table grows as it fills.
    fresh_runtime();
    state.ResumeTiming();
    for (const auto& s : all) {
      benchmark::DoNotOptimize(symbol_table::make(s.data(), static_cast<i32>(s.size())));
    }
  }
  // Each iteration interns range(0) names, so items count names rather than iterations.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InternNewNames)->Arg(100000)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zel

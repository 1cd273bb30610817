// The collector's paths through marking and compaction: a direct one for heaps that fit the
// caches, a prefetching one for larger heaps, and on the largest marking shared with one marking
// worker or with the most a drain engages. Test heaps are small, so a test parameterized on the
// path forces the one it is given, also on a machine with fewer cores.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "runtime/collector_probe.h"
#include "runtime/collector_sharing.h"

namespace zel::test {

enum class CollectorPath { direct, prefetching, two_threads, most_threads };

inline const auto kCollectorPaths =
    ::testing::Values(CollectorPath::direct, CollectorPath::prefetching, CollectorPath::two_threads,
                      CollectorPath::most_threads);

inline bool shared_marking(CollectorPath path) {
  return path == CollectorPath::two_threads || path == CollectorPath::most_threads;
}

// The marking workers the path engages (0: as many as the cores allow).
inline int workers_of(CollectorPath path) {
  switch (path) {
    case CollectorPath::two_threads: return 1;
    case CollectorPath::most_threads: return collector::detail::sharing::kMaxWorkers;
    default: return 0;
  }
}

inline u32 default_large_heap_from() {
  static const u32 bytes = collector::probe::large_heap_from();
  return bytes;
}

inline u32 default_parallel_from() {
  static const u32 bytes = collector::probe::parallel_from();
  return bytes;
}

// From now on every cycle takes the given path.
inline void take_collector_path(CollectorPath path) {
  default_large_heap_from();
  default_parallel_from();
  collector::probe::set_large_heap_from(path == CollectorPath::direct ? default_large_heap_from()
                                                                      : 0);
  collector::probe::set_parallel_from(shared_marking(path) ? 0 : default_parallel_from());
  collector::probe::set_marking_workers(workers_of(path));
}

// Back to the choice by heap size.
inline void restore_collector_path() { take_collector_path(CollectorPath::direct); }

inline std::string collector_path_name(const ::testing::TestParamInfo<CollectorPath>& path) {
  switch (path.param) {
    case CollectorPath::direct: return "Direct";
    case CollectorPath::prefetching: return "Prefetching";
    case CollectorPath::two_threads: return "TwoThreads";
    case CollectorPath::most_threads: return "MostThreads";
  }
  return "";
}

}  // namespace zel::test

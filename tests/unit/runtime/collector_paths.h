// The collector's two paths through marking and compaction: a direct one for heaps that fit the
// caches and a prefetching one for larger heaps. Test heaps are small, so a test parameterized on
// `bool` (true: prefetching) forces the path it is given and runs both.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "runtime/collector_probe.h"

namespace zel::test {

inline u32 default_large_heap_from() {
  static const u32 bytes = collector::probe::large_heap_from();
  return bytes;
}

// From now on every cycle takes the given path; false restores the choice by heap size.
inline void take_collector_path(bool prefetching) {
  collector::probe::set_large_heap_from(prefetching ? 0 : default_large_heap_from());
}

inline std::string collector_path_name(const ::testing::TestParamInfo<bool>& path) {
  return path.param ? "Prefetching" : "Direct";
}

}  // namespace zel::test

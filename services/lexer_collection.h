// Holding the collector off while a run builds values.
//
// Everything a plain load run allocates stays reachable until the run ends (from its cell
// buffer, a collector root, or from the blocks built out of it), so a collection in the middle
// of a run can only reclaim garbage made before the run, while it marks and moves every value
// the run has made so far; on a large source that happens again at each exhausted frame. A hold
// lets the heap grow by what the run makes instead.
//
// Invariants:
// - A run whose trace callback runs language code, and every run while ZEL_GC_STRESS is set
//   (which checks the run's rooting), keeps the collector as it is.
// - The heap never grows by more than one run past a collection: a run that had to grow it
//   while holding owes a collection, which the next holding run makes before it starts unless
//   one happened in between.
#pragma once
#include "services/lexer.h"

namespace zel::lexer {

class CollectorHold {
 public:
  explicit CollectorHold(const ScanOptions& options);
  ~CollectorHold();
  CollectorHold(const CollectorHold&) = delete;
  CollectorHold& operator=(const CollectorHold&) = delete;

 private:
  bool held_ = false;
  u32 heap_before_ = 0;
};

}  // namespace zel::lexer

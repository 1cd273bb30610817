// Holding the collector off while a run builds values (lexer_collection.h).
#include "services/lexer_collection.h"

#include "runtime/collector.h"
#include "runtime/memory.h"

namespace zel::lexer {

namespace {

// The collection a holding run owes: set when it grew the heap, paid by the next holding run
// unless a cycle ran since (the cycle count then differs).
bool g_owed = false;
u32 g_cycles_when_owed = 0;

}  // namespace

CollectorHold::CollectorHold(const ScanOptions& options) {
  const bool plain_load = !options.prescan && !options.scan && !options.trace.callback;
  if (!plain_load || !collector::state.active || collector::state.stress) return;
  if (g_owed && collector::state.stats.cycles == g_cycles_when_owed) collector::collect();
  g_owed = false;
  held_ = true;
  heap_before_ = memory::record.total;
  collector::state.active = false;
}

CollectorHold::~CollectorHold() {
  if (!held_) return;
  collector::state.active = true;
  if (memory::record.total > heap_before_) {
    g_owed = true;
    g_cycles_when_owed = collector::state.stats.cycles;
  }
}

}  // namespace zel::lexer

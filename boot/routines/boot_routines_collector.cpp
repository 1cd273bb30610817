// The routines of `system/state/GC`: the collector's on/off switch (which `recycle/off` and
// `recycle/on` flip) and its counts of completed cycles and of cycles that moved nodes.
#include "boot/routines/routine_tables.h"
#include "datatypes/constants.h"
#include "runtime/collector.h"
#include "runtime/stack.h"

namespace zel::routines {

namespace {

void set_count(u32 n) {
  const Cell c{TYPE_INTEGER, 0, n, 0};
  stack::set_last(&c);
}

void collector_active_q() {
  stack::set_last(collector::active_q() ? &constants::true_value : &constants::false_value);
}
void collector_cycles() { set_count(collector::state.stats.cycles); }
void collector_nodes_cycles() { set_count(collector::state.stats.nodes_cycles); }

constexpr Entry kCollector[] = {
    {"collector-active?", &collector_active_q},
    {"collector-cycles", &collector_cycles},
    {"collector-nodes-cycles", &collector_nodes_cycles},
};

}  // namespace

std::span<const Entry> collector_table() { return kCollector; }

}  // namespace zel::routines

// Collector state. The marking, compaction and evacuation cycle is built on the memory
// manager's frames; until it runs, `collect` leaves memory to grow.
#include "runtime/collector.h"

namespace zel::collector {

State state{};

void init() {
  state = State{};
  state.compact_node_frames = true;
  state.history_depth = 5;
}

void collect() {
  if (state.active) do_cycle();
}

void do_cycle() {}

}  // namespace zel::collector

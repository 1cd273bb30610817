// The collection cycle: evacuation, marking of the roots in their fixed order, sweeps,
// compaction and the memory manager's upkeep; plus the collector's state, module roots and
// marker callbacks.
#include "runtime/collector.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/virtual_memory.h"
#include "runtime/collector_internal.h"
#include "runtime/collector_marks.h"
#include "runtime/collector_probe.h"
#include "runtime/collector_sharing.h"
#include "runtime/cycle_stack.h"
#include "runtime/externals.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/references.h"
#include "runtime/roots.h"

namespace zel::collector {

State state{};

// Measured on live heaps of 4 to 60 MB like the collector benchmark's: the direct path is the
// faster up to about 16 MB, the prefetching one from about 24 MB on.
u32 detail::large_heap_from = 16u << 20;

namespace {

std::array<Marker, static_cast<size_t>(Root::count)> module_roots{};
std::array<Marker, kMaxMarkers> markers{};
int marker_count = 0;
Marker owners_sweeper = nullptr;

void set_collecting(bool on) {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  state.collecting = on;
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

// C++ locals registered by root guards, innermost first. A node guard's variable is rewritten
// when its node moved; a cell guard's cells are marked by type, which forwards their node slots.
void mark_guards() {
  for (const RootGuard* g = RootGuard::top(); g; g = g->below()) {
    if (g->kind() == RootGuard::Kind::node) mark_series(g->node_slot());
    else mark_block(g->cell(), g->cell() + g->count());
  }
}

void mark_roots() {
  for (const Marker m : module_roots) {
    if (m) m();
  }
  references::mark_roots();
  mark_guards();
  for (int i = 0; i < marker_count; ++i) {
    if (markers[static_cast<size_t>(i)]) markers[static_cast<size_t>(i)]();
  }
}

}  // namespace

void init() {
  state.active = false;
  state.collecting = false;
  state.compact_node_frames = true;
  state.history_depth = 5;
  state.stats = Stats{};
  state.epoch++;
  detail::marks::next_stamp();
  const char* stress = std::getenv("ZEL_GC_STRESS");
  state.stress_boot = stress && std::strcmp(stress, "boot") == 0;
  state.stress = state.stress_boot || (stress && std::strcmp(stress, "1") == 0);
  // under stress a read through a stale address must fault, not find a region kept for reuse
  platform::retain_released(!state.stress);
}

void collect() {
  if (state.active && !state.collecting) do_cycle();
}

namespace {

// The span in which drains may engage the marking workers: the marking of the roots, which it
// ends however that ends, so that the sweeps and any drain after an error mark on one thread.
class SharedMarking {
 public:
  SharedMarking() { detail::sharing::begin_cycle(memory::record.total, detail::nodes_moved); }
  ~SharedMarking() { detail::sharing::end_cycle(); }
  SharedMarking(const SharedMarking&) = delete;
  SharedMarking& operator=(const SharedMarking&) = delete;
};

// Marking: an error here (no memory for the marking's work, a marker's own error) leaves no buffer
// freed or moved, unless the cycle moved nodes out of sparse node frames first.
void mark_cycle() {
  detail::nodes_moved = false;
  detail::large_heap = memory::record.total >= detail::large_heap_from;
  if (state.compact_node_frames) free_node_frames();
  detail::marks::cover_node_frames();
  const SharedMarking shared;
  mark_roots();
}

// Forwarding, sweeping and compaction, which cannot be undone halfway: an error here ends the
// process (noexcept) rather than leave buffers half moved.
void sweep_cycle() noexcept {
  if (detail::nodes_moved) cycles::forward_nodes();
  externals::sweep();
  if (owners_sweeper) owners_sweeper();
  collect_frames();
  memory::sweep_big_frames();
  memory::count_survivors();
  memory::flush_released_nodes();
  memory::free_empty_node_frames();
  detail::nodes_moved = false;
  state.stats.cycles++;
}

[[noreturn]] void fail_moved_cycle() {
  std::fputs("*** the collector failed while it was moving nodes; the heap cannot be used\n",
             stderr);
  std::abort();
}

// Whether the cycle ran to its end or an error (no memory for the marking's work, a marker's own
// error) cut it short: its marks end, the collector may run again, and the epoch moves on, since
// nodes may have moved. An error in marking leaves no buffer freed or moved.
void end_cycle() {
  detail::marks::next_stamp();
  state.epoch++;
  set_collecting(false);
}

}  // namespace

void do_cycle() {
  if (state.collecting) return;
  set_collecting(true);
  try {
    mark_cycle();
  } catch (...) {
    detail::abandon_marking();
    // Some slots name the nodes moved out of sparse frames and some the old ones, which live code
    // would then reach through two nodes: nothing can go on from there.
    if (detail::nodes_moved) fail_moved_cycle();
    end_cycle();
    throw;
  }
  sweep_cycle();
  end_cycle();
}

void set_root(Root root, Marker marker) { module_roots[static_cast<size_t>(root)] = marker; }

void probe::set_large_heap_from(u32 bytes) {
  detail::large_heap_from = bytes;
  detail::large_heap = memory::record.total >= bytes;
}
u32 probe::large_heap_from() { return detail::large_heap_from; }
void probe::set_parallel_from(u32 bytes) { detail::sharing::set_parallel_from(bytes); }
u32 probe::parallel_from() { return detail::sharing::parallel_from(); }
void probe::set_marking_workers(int count) { detail::sharing::set_workers(count); }
int probe::marking_workers() { return detail::sharing::workers(); }
u32 probe::engagements() { return detail::sharing::engagements(); }

void set_owners_sweeper(Marker sweeper) { owners_sweeper = sweeper; }

// Appends; once the list is full an emptied slot is reused, and with none left the internal
// error no-memory is raised rather than writing past the list.
void register_(Marker marker) {
  if (marker_count < kMaxMarkers) {
    markers[static_cast<size_t>(marker_count++)] = marker;
    return;
  }
  for (Marker& slot : markers) {
    if (!slot) {
      slot = marker;
      return;
    }
  }
  fire(ErrorCategory::internal, internal_error::no_memory);
}

void unregister(Marker marker) {
  for (int i = 0; i < marker_count; ++i) {
    if (markers[static_cast<size_t>(i)] == marker) {
      markers[static_cast<size_t>(i)] = nullptr;
      return;
    }
  }
}

}  // namespace zel::collector

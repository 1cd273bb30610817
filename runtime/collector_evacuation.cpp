// Node-frame evacuation: a sparse node frame whose used count has not changed for a while would
// stay pinned by a few long-lived nodes, so at the start of a cycle its nodes are copied into
// free nodes of other frames and the frame is released at the end of the cycle.
//
// A moved node's buffer names its new node in its `node` field while the old slot keeps the
// buffer address; marking rewrites every slot it visits through that back link (see
// collector.h), so a node moved twice in one cycle is still forwarded in one step.
#include "runtime/collector.h"
#include "runtime/collector_internal.h"
#include "runtime/memory.h"

namespace zel::collector {

namespace {

using memory::node_frame;

constexpr u32 kEvacuateBelow = 5000;  // used nodes under which a frame is worth emptying

bool has_free(addr_t f) { return node_frame(f)->free != 0; }
bool usable(addr_t f) { return has_free(f) && !node_frame(f)->evacuated; }

bool in_node_area(addr_t f, u32 value) {
  const addr_t first = memory::first_node(f);
  return value >= first && value < first + 4 * node_frame(f)->count;
}

// A free node of a frame other than `exclude`: from the current frame while it has one, else
// from the first usable frame. 0 when there is none.
addr_t take_free_node(addr_t exclude) {
  addr_t f = memory::record.current_node_frame;
  if (f == 0 || f == exclude || !usable(f)) {
    f = memory::record.node_frame_head;
    while (f && (f == exclude || !usable(f))) f = node_frame(f)->next;
    if (f == 0) return 0;
    memory::record.current_node_frame = f;
  }
  NodeFrame* nf = node_frame(f);
  const addr_t n = nf->free;
  nf->free = arena::word(n);
  nf->used++;
  return n;
}

// Moves every used node out of frame `f` and flags it; the frame is kept if free nodes ran out.
// Answers whether a node moved.
bool evacuate(addr_t f) {
  NodeFrame* nf = node_frame(f);
  const addr_t first = memory::first_node(f);
  bool moved = false;
  for (u32 i = 0; i < nf->count; ++i) {
    const addr_t old_node = first + 4 * i;
    const u32 b = arena::word(old_node);
    if (b == 0 || in_node_area(f, b)) continue;
    const addr_t new_node = take_free_node(f);
    if (new_node == 0) return moved;
    arena::word(new_node) = b;
    memory::buffer(b)->node = new_node;
    nf->used--;
    moved = true;
  }
  nf->evacuated = 1;
  return moved;
}

bool worth_evacuating(addr_t f, i64 free_nodes) {
  const NodeFrame* nf = node_frame(f);
  const u32 window = (1u << (state.history_depth + 1)) - 1;
  return (nf->history & window) == window && nf->used < kEvacuateBelow &&
         free_nodes > memory::kNodesPerFrame && f != memory::record.current_node_frame &&
         !nf->evacuated;
}

}  // namespace

void free_node_frames() {
  addr_t current = memory::record.node_frame_head;
  while (current && !has_free(current)) current = node_frame(current)->next;
  if (current == 0) return;
  memory::record.current_node_frame = current;

  i64 free_nodes = 0;
  for (addr_t f = memory::record.node_frame_head; f; f = node_frame(f)->next) {
    if (usable(f)) free_nodes += node_frame(f)->count - node_frame(f)->used;
  }
  bool moved = false;
  for (addr_t f = memory::record.node_frame_tail; f; f = node_frame(f)->prev) {
    if (!worth_evacuating(f, free_nodes)) continue;
    free_nodes -= memory::kNodesPerFrame;
    moved = evacuate(f) || moved;
  }
  if (!moved) return;
  detail::nodes_moved = true;
  state.stats.nodes_cycles++;
}

}  // namespace zel::collector

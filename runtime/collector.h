// The garbage collector: a stop-the-world mark-and-compact collector over the memory manager's
// frames. It is the only thing that reclaims series. Collections run only while `active_q` is
// true (off during start-up), when the allocator finds no room, before every big buffer, and
// when `recycle` asks.
#pragma once
#include "runtime/cell.h"

namespace zel::collector {

struct Stats {
  u32 cycles;        // completed cycles
  u32 nodes_cycles;  // cycles whose node-frame evacuation moved nodes
};

struct State {
  bool active;      // collections allowed
  bool collecting;  // a cycle is running
  bool compact_node_frames;
  int history_depth;
  Stats stats;
};

extern State state;

inline bool active_q() { return state.active; }
inline bool collecting_q() { return state.collecting; }

void init();
// One cycle when collections are allowed, else nothing; called by the allocator.
void collect();
// One full cycle regardless of `active`.
void do_cycle();

// Marking primitives, for the modules that mark their own structures during a cycle. A node
// slot is the address of a u32 holding a node (in the arena or a C++ variable); marking it
// forwards the slot when the node was moved by node-frame evacuation.
bool mark_node(u32* slot);            // true when newly marked
void mark_series(u32* slot);          // the node, then every cell of its buffer when newly marked
void mark_block(Cell* first, Cell* end);  // each cell by its type
void mark_context(u32* slot);

// Marker callbacks: roots owned by other modules, called in registration order each cycle.
using Marker = void (*)();
void register_(Marker marker);
void unregister(Marker marker);

}  // namespace zel::collector

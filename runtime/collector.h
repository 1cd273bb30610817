// The garbage collector: a stop-the-world mark-and-compact collector over the memory manager's
// frames. It is the only thing that reclaims series. Collections run only while `active_q` is
// true (off during start-up), when the allocator finds no room, before every big buffer, and
// when `recycle` asks.
//
// Roots are precise: the module roots below (each module installs its marking function at its
// init, marked in this fixed order), the reference slots, the C++ root guards of roots.h and the
// registered marker callbacks. Marking runs on an explicit work stack, so deeply nested blocks
// never deepen the native stack. On a large heap a long drain is shared with one marking worker
// thread (collector_sharing.h): hashtable markers, which may then run on either thread, only
// read their structures and mark through the primitives below.
//
// Invariants:
// - Between cycles no node is marked (the marks are kept beside the arena, one per node, and end
//   with the cycle); the buffers' mark flag is never set.
// - Nodes moved out of an evacuated node frame are forwarded through the buffer's back link:
//   the old slot keeps pointing at the buffer, whose `node` field names the new node, so
//   `mark_node` rewrites any slot it visits. Old node frames are released at the end of the
//   cycle, so every reference to a node must be visited by the marking of each cycle.
// - Nothing may allocate a series while a cycle runs (markers, hooks and release callbacks);
//   the allocator checks it with ZEL_ASSERT (runtime/invariant.h).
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
  bool stress;       // ZEL_GC_STRESS=1 or boot: collect at every series allocation (while active)
  bool stress_boot;  // ZEL_GC_STRESS=boot: also while the boot library is being built
  Stats stats;
  // Changes at the end of every cycle and at every init, never going back: a node address or
  // layout cached outside the arena holds while the epoch it was cached in stands (nodes move
  // and are freed only inside a cycle), also across a runtime started anew.
  u32 epoch;
};

extern State state;

inline bool active_q() { return state.active; }
inline bool collecting_q() { return state.collecting; }

// Counters and switches; reads ZEL_GC_STRESS. Installed roots, hooks and markers are kept, since
// modules set them at their own init, which comes earlier.
void init();
// One cycle when collections are allowed, else nothing; called by the allocator.
void collect();
// One full cycle regardless of `active`.
void do_cycle();

// Marking primitives, for the modules that mark their own structures during a cycle. A node
// slot is the address of a u32 holding a node (in the arena or a C++ variable); marking it
// forwards the slot when the node was moved by node-frame evacuation. A slot holding 0 is
// ignored.
bool mark_node(u32* slot);            // true when newly marked
void unmark_node(u32 node);
// Whether the node (0: false) carries the mark; safe while marking runs on two threads.
bool marked_q(u32 node);
void mark_series(u32* slot);          // the node, then every cell of its buffer when newly marked
void mark_block_value(Cell* value);   // mark_series on payload 2 of a block-like cell
void mark_block(Cell* first, Cell* end);  // each cell by its type
void mark_context(u32* slot);
// mark_node and mark_series for a slot that stays put until marking ends (a node slot inside a
// buffer): on a large heap the mark is only queued inside a drain, to overlap its memory loads
// with others.
void queue_node(u32* slot);
void queue_series(u32* slot);
// The node that now stands for `node` (itself unless evacuation moved it this cycle).
u32 forward_node(u32 node);

// Roots owned by other modules, marked in this order at the start of every cycle. Each module
// installs its function at its init (nullptr removes it); an empty entry marks nothing.
enum class Root : u8 {
  root_block,      // the root block's buffer and every value in it
  symbol_table,    // the symbol table's hashtable
  owners_table,    // the series-ownership table
  stack_buffers,   // the value-stack and frame-stack buffers (nodes only)
  stack_values,    // the values on the value stack, bottom to top
  call_frames,     // the call frames
  global_context,  // the global context, when it exists
  take_scratch,    // the one-cell scratch buffer of `take`
  current_code,    // the node of the interpreter's current-code cell
  lexer_states,    // the lexer's active states
  count
};
using Marker = void (*)();
void set_root(Root root, Marker marker);

// Marking of payloads whose layout belongs to another module, called with the address of the
// node slot in the cell: hashtables (context word tables, hash!, map!) and image records. Until
// a module installs its function nothing beyond the node itself is marked for those payloads.
using SlotMarker = void (*)(u32* slot);
void set_hashtable_marker(SlotMarker marker);
void set_image_marker(SlotMarker marker);
// The owners-table sweep, run after the external handles are swept.
void set_owners_sweeper(Marker sweeper);

// Marker callbacks: roots owned by other modules, called in registration order each cycle.
inline constexpr int kMaxMarkers = 100;
void register_(Marker marker);
void unregister(Marker marker);

// Steps of a cycle, exposed for the memory statistics and the tests.
void free_node_frames();  // node-frame evacuation
void collect_frames();    // compaction of the series frames

}  // namespace zel::collector

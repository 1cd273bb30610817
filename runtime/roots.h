// Root guards: C++ locals that hold a node or a value cell across a call that may allocate.
//
// The collector cannot scan the native stack, so native code registers such locals for the
// guard's lifetime. Guards form an intrusive stack (innermost on top); the collector marks what
// each guard holds and, when it moves nodes out of an evacuated node frame, rewrites the guarded
// node address in place. Guards must be destroyed in reverse order of creation, which scoping
// gives for free.
#pragma once
#include "runtime/cell.h"
#include "runtime/invariant.h"

namespace zel {

class RootGuard {
 public:
  enum class Kind : u8 { node, cell };

  RootGuard(const RootGuard&) = delete;
  RootGuard& operator=(const RootGuard&) = delete;

  Kind kind() const { return count_ == kNode ? Kind::node : Kind::cell; }
  u32* node_slot() const { return count_ == kNode ? static_cast<u32*>(held_) : nullptr; }
  Cell* cell() const { return count_ == kNode ? nullptr : static_cast<Cell*>(held_); }
  u32 count() const { return count_ == kNode ? 1 : count_; }
  const RootGuard* below() const { return below_; }

  // The innermost guard, or null.
  static const RootGuard* top() { return top_; }

 protected:
  // Guards open on every call the interpreter makes: a guard is three words and the link.
  explicit RootGuard(u32* node) : below_(top_), held_(node), count_(kNode) { top_ = this; }
  RootGuard(Cell* first, u32 count) : below_(top_), held_(first), count_(count) {
    ZEL_ASSERT(count != kNode);
    top_ = this;
  }
  ~RootGuard() { top_ = below_; }

 private:
  // The count that marks a node guard (no run of cells is that long).
  static constexpr u32 kNode = ~u32{0};
  RootGuard* below_;
  void* held_;  // the node variable, or the first cell held
  u32 count_;   // the cells held from held_ on, or kNode
  static inline RootGuard* top_ = nullptr;
};

// Keeps the series behind a node alive (its cells too, when it holds cells) and keeps the
// variable current if the collector moves the node.
class NodeRoot : public RootGuard {
 public:
  explicit NodeRoot(u32& node) : RootGuard(&node) {}
};

// Keeps everything a value cell refers to alive; the cell is updated in place.
class CellRoot : public RootGuard {
 public:
  explicit CellRoot(Cell& cell) : RootGuard(&cell, 1) {}
};

// The same for `count` adjacent cells (an array, or consecutive Cell members of one struct),
// with one guard instead of one per cell on hot paths.
class CellsRoot : public RootGuard {
 public:
  CellsRoot(Cell* first, u32 count) : RootGuard(first, count) {}
};

}  // namespace zel

// Root guards: C++ locals that hold a node or a value cell across a call that may allocate.
//
// The collector cannot scan the native stack, so native code registers such locals for the
// guard's lifetime. Guards form an intrusive stack (innermost on top); the collector marks what
// each guard holds and, when it moves nodes out of an evacuated node frame, rewrites the guarded
// node address in place. Guards must be destroyed in reverse order of creation, which scoping
// gives for free.
#pragma once
#include "runtime/cell.h"

namespace zel {

class RootGuard {
 public:
  enum class Kind : u8 { node, cell };

  RootGuard(const RootGuard&) = delete;
  RootGuard& operator=(const RootGuard&) = delete;

  Kind kind() const { return kind_; }
  u32* node_slot() const { return node_; }
  Cell* cell() const { return cell_; }
  u32 count() const { return count_; }
  const RootGuard* below() const { return below_; }

  // The innermost guard, or null.
  static const RootGuard* top() { return top_; }

 protected:
  RootGuard(Kind kind, u32* node, Cell* cell, u32 count = 1)
      : kind_(kind), count_(count), node_(node), cell_(cell), below_(top_) {
    top_ = this;
  }
  ~RootGuard() { top_ = below_; }

 private:
  Kind kind_;
  u32 count_;  // the cells held from cell_ on
  u32* node_;
  Cell* cell_;
  RootGuard* below_;
  static inline RootGuard* top_ = nullptr;
};

// Keeps the series behind a node alive (its cells too, when it holds cells) and keeps the
// variable current if the collector moves the node.
class NodeRoot : public RootGuard {
 public:
  explicit NodeRoot(u32& node) : RootGuard(Kind::node, &node, nullptr) {}
};

// Keeps everything a value cell refers to alive; the cell is updated in place.
class CellRoot : public RootGuard {
 public:
  explicit CellRoot(Cell& cell) : RootGuard(Kind::cell, nullptr, &cell) {}
};

// The same for `count` adjacent cells (an array, or consecutive Cell members of one struct),
// with one guard instead of one per cell on hot paths.
class CellsRoot : public RootGuard {
 public:
  CellsRoot(Cell* first, u32 count) : RootGuard(Kind::cell, nullptr, first, count) {}
};

}  // namespace zel

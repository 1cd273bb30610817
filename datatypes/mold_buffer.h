// The mold buffer: one string kept for the whole run into which `mold` and `form` write their
// result before it is copied into a string of its exact length. A large result then grows one
// buffer once in the run instead of a new one through every size on each call (each growth
// past the big-buffer size also costs a collection).
//
// Invariants:
// - One call at a time holds the buffer; a call reached while it is held (form or mold from
//   inside another) writes into a new string of its own.
// - The buffer is a collector root (a marker callback) and is dropped after a call that grew
//   it past kKeptBytes, so a rare huge result does not stay allocated.
#pragma once
#include "runtime/cell.h"

namespace zel::mold_buffer {

inline constexpr i32 kKeptBytes = 4 << 20;

// Forgets the buffer; called when the memory manager is started anew.
void reset();

// One call's hold on the buffer: `out` (a collector root, e.g. a stack slot) becomes the
// emptied buffer, or a new string when the buffer is held already.
class Lease {
 public:
  explicit Lease(Cell* out);
  ~Lease();
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  // Leaves in `out` a string of its own holding what was written, cut to `limit` codepoints
  // when that is positive.
  void finish(Cell* out, i32 limit);

 private:
  bool shared_ = false;
};

}  // namespace zel::mold_buffer

// The mold buffer: one string kept for the run into which `mold` and `form` write a result
// once a result of theirs has needed a large buffer; the result is then copied into a string of
// its exact length. Without it, each call started from a small string and grew it through every
// size again (and growths past the big-buffer size count toward a collection). Until a large
// result comes, each call writes into a new string of its own, which becomes the result as it is.
//
// Invariants:
// - One call at a time holds the buffer; a call reached while it is held (form or mold from
//   inside another) writes into a new string of its own.
// - A result whose buffer grew to kAdoptBytes or more, but not past kKeptBytes, is copied out
//   and its buffer kept; the kept buffer is dropped after a call that grew it past kKeptBytes,
//   so a rare huge result does not stay allocated.
// - The kept buffer is a collector root (a marker callback).
#pragma once
#include "runtime/cell.h"

namespace zel::mold_buffer {

inline constexpr i32 kAdoptBytes = 64 << 10;
inline constexpr i32 kKeptBytes = 4 << 20;

// Forgets the buffer; called when the memory manager is started anew.
void reset();

// One call's hold on the buffer: `out` (a collector root, e.g. a stack slot) becomes the
// emptied kept buffer, or a new string when there is none or it is held already.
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
  bool holder_ = false;  // this call holds the right to the kept buffer
  bool shared_ = false;  // `out` is the kept buffer
};

}  // namespace zel::mold_buffer

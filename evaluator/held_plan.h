// The plan of a block a native runs piece by piece (a loop body, the conditions of case, any and
// all): looked up once, and again only after a collection (which drops every plan) or while the
// block has none yet (its first sight, which the walker runs). The holder keeps a Running for its
// lifetime, so a plan dropped meanwhile is not freed under the native; a stale plan stays
// correct, since every op checks its live cell against its copy.
#pragma once
#include "evaluator/block_plan.h"
#include "runtime/cell.h"

namespace zel::interpreter::plan {

class HeldPlan {
 public:
  // `code`: the block cell the native runs, rooted by the native (a stack cell); its index is
  // where the plan starts.
  explicit HeldPlan(const Cell* code) : code_(code) {}

  [[gnu::always_inline]] Plan* get() {
    if (plan_ == nullptr || epoch_ != *collector_epoch) {
      plan_ = find(code_);
      epoch_ = *collector_epoch;
    }
    return plan_;
  }

 private:
  const Cell* code_;
  Plan* plan_ = nullptr;
  u32 epoch_ = 0;
  const Running hold_;
};

}  // namespace zel::interpreter::plan

// Raising language errors: every runtime routine reports a language error through `fire` with a
// category, an id (its position in the category of the error catalog) and up to three argument
// cells. `fire` never returns.
//
// Once the error catalog exists, `fire` makes an error! value (category, id, arguments, the
// naming word of the current call as `where`, the frame depth as `stack`) and the exception
// carries it, rooted in a reference slot for as long as any copy of the exception lives, so the
// value survives collections while it unwinds. Before the catalog exists (early start-up, tests
// of the runtime alone) the exception carries the category, id and arguments only.
//
// The id constants are named in runtime/error_ids.h, computed from the catalog table.
#pragma once
#include <memory>

#include "runtime/cell.h"
#include "runtime/error_ids.h"

namespace zel {

// An error! value kept in a reference slot; the slot is freed with the last holder.
class RootedError {
 public:
  explicit RootedError(const Cell* value);
  ~RootedError();
  RootedError(const RootedError&) = delete;
  RootedError& operator=(const RootedError&) = delete;
  // The value; valid until the next allocation.
  Cell* value() const;

 private:
  i32 handle_;
};

// An error in flight.
struct FiredError {
  ErrorCategory category;
  int id;
  Cell args[3];  // copies taken when raised; not kept current by the collector
  std::shared_ptr<RootedError> error;  // the error! value, null before the catalog exists

  // The error! value, or null; valid until the next allocation.
  Cell* value() const { return error ? error->value() : nullptr; }
};

[[noreturn]] void fire(ErrorCategory category, int id, const Cell* arg1 = nullptr,
                       const Cell* arg2 = nullptr, const Cell* arg3 = nullptr);

}  // namespace zel

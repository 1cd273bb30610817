// Choosing and loading the boot payload.
#include "startup/boot_payload.h"

#include "runtime/fire.h"
#include "runtime/stack.h"
#include "services/zelbin_boot.h"

namespace zel::boot_payload {

namespace {

const Payload* current = nullptr;
i32 first_segment = 0;  // root index of the first segment's block

}  // namespace

void use(const Payload* payload) { current = payload; }

const Payload* in_use() { return current; }

void load() {
  const i32 roots = zelbin::boot_load(ByteView(current->bytes, current->size));
  first_segment = roots - current->segment_count;
  // A payload that does not hold its segments is a fault of the build.
  if (first_segment < 0) fire(ErrorCategory::internal, internal_error::not_done);
}

Cell* push_segment(int i) { return stack::push(zelbin::boot_root(first_segment + i)); }

}  // namespace zel::boot_payload

// The boot payload: the boot environment as the build wrote it (one compact Zelbin payload, see
// services/zelbin_boot.h) and the names of its segments, in order. The zel executable links the
// generated payload and hands it over before start; without one, start-up loads the boot sources
// from their embedded text (the build's payload tool and the tests boot that way).
#pragma once
#include "runtime/cell.h"

namespace zel::boot_payload {

struct Payload {
  const unsigned char* bytes;
  unsigned size;
  const char* const* segments;  // file names, for the start-up hooks and reports
  int segment_count;
};

// The payload written by the build (generated; linked into zel only).
extern const Payload kBuilt;

// Chooses the payload that `startup::boot` decodes (null: the source text).
void use(const Payload* payload);
const Payload* in_use();

// Decodes the payload in use into the root block, binding the pseudo-type, native and action
// words; its last roots are the segments' blocks.
void load();
// Pushes the block of segment i on the evaluation stack.
Cell* push_segment(int i);

}  // namespace zel::boot_payload

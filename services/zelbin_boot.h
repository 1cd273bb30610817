// The boot data: one compact Zelbin payload written at build time from the boot sources, decoded
// once at start-up into the root block, a block kept for the life of the process. Its records
// set the pseudo-type, native and action words (word-and-value records, each native! or action!
// leaving its spec as a root) and then give one block root per boot segment.
#pragma once
#include "runtime/cell.h"
#include "services/bytes.h"

namespace zel::zelbin {

// Decodes the boot data into a new root block (boot mode: word-and-value records, root-bound
// words, kept class ids), with the collector held off. A payload without the magic or with a
// corrupt crush stream prints "Error: Not a Zelbin file!" or "Error: Zelbin compressed data
// corrupted!" and ends the process with status 1; a malformed record raises its language error.
// Answers the number of roots.
i32 boot_load(ByteView payload);

// Root n of the boot data (valid until the next allocation), and its payload word 1 (the node of
// a context root's context).
Cell* boot_root(i32 n);
addr_t boot_root_node(i32 n);

}  // namespace zel::zelbin

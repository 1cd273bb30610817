// The boot definitions: the data part of the boot environment that exists before any boot
// segment runs, decoded from the embedded definition files (boot/definitions):
//
// - typesets.zel: pairs of a pseudo-type name and a block of datatype names and earlier
//   pseudo-type names; each name is bound globally to the union of the types listed. They are
//   the typesets that the natives' and actions' argument checks use.
// - natives.zel and actions.zel: triples of a name, its 1-based index in the natives table or
//   the action id, and its spec block; each name is bound globally to the native! or action!.
//   The type words in the spec's type blocks are replaced by their datatype! and typeset!
//   values, so the argument checks read values, never words. A native's index must name the
//   same native in the natives table (a mismatch is a build fault, reported at start-up); a
//   native whose entry no module has registered in the table is left unbound.
//
// A definition file that does not have this shape is a fault of the build: `decode` raises the
// language error, and start-up ends with status 1.
#pragma once

namespace zel::boot_definitions {

// Decodes every definition file in order; needs the runtime initialised and the datatype words.
void decode();

}  // namespace zel::boot_definitions

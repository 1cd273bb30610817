// Zelbin: the binary serialisation of values. One container ("ZELBIN", version, flags, root
// count, records size, an optional symbol table, the records) and two record encodings: fixed
// (every field a little-endian 32-bit word) and compact (bytes and varints). Shared series and
// contexts are written once and referred to by a path of positions afterwards, which also
// closes cycles.
//
// Every call keeps its state in its own object: nothing global is left set, and a decode that
// runs inside another cannot disturb it. The decoding mode is an argument of each call:
// - user: untrusted data. Every count, size and index is checked against the bytes left and
//   the values built; boot-only forms (word-and-value records, root-bound words) are refused.
// - boot: the boot data written by the build. Word-and-value records set global words, words may
//   be bound to the context of an earlier root, object class ids are kept and the spec of a
//   native!/action! record becomes the next root. Its length is still given and checked.
//
// Decoding evaluates nothing (no function runs, no change handler fires) and a decoded
// native!/action! is the registered value itself: a record giving it another spec is refused.
// Malformed data raises script `zb-invalid-record` with the offset (from the payload start, plus
// 1) where the fault was found; a refused type raises access `no-codec`.
#pragma once
#include "runtime/cell.h"
#include "services/bytes.h"

namespace zel::zelbin {

enum class Mode : u8 { user, boot };

// Outcome of the container checks that come before any record.
enum class Container : u8 {
  ok,
  not_zelbin,  // the magic is missing, or a fixed container lacks its header words
  corrupt,     // the crush stream of a compressed container does not decompress
};

// The whole container for one value, compact or fixed. Raises access `no-codec` naming a value
// that cannot be serialised, and internal `too-deep` for nesting beyond what readers accept.
Bytes encode(const Cell* value, bool compact);

// Decodes every top-level record of the payload and appends its value to `target`, a block cell
// the caller keeps reachable (a stack slot or a rooted local). Values decoded before a fault
// stay appended.
Container decode(ByteView payload, Cell* target, Mode mode);

// The script-level decode of the codec: a binary! of more than 10 bytes decoded in user mode;
// the one value it holds, else a block of the values, is pushed. Raises script `invalid-data`
// with `payload` for anything else and for a payload that is not a Zelbin container.
Cell* push_decoded(const Cell* payload);

}  // namespace zel::zelbin

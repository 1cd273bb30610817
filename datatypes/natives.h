// The natives table: the entry of every native, at the native's 1-based index, in one fixed
// order shared by every caller (the interpreter, apply, the run-time refinement dispatcher).
//
// Calling convention: the caller opens a native frame, pushes the required arguments from
// arguments[0] on, then the arguments of the refinements used, and calls the entry with check?
// (1: test the arguments against the native's typesets first) and one integer per refinement
// in spec order: -1 when absent, else the index from arguments[0] of its first argument cell.
// The entry leaves its result in arguments[0]; the caller closes the frame. Exits that a native
// does not consume (break, continue, return, exit) stay pending in `stack::pending()`.
//
// The table has 120 slots; 107 are registered at start-up. A slot without an entry, or a
// native another module has not supplied yet, answers with the internal error `not-done`.
//
// The table belongs to the datatypes layer (a native! value names its entry by index, and the
// datatypes and Zelbin check that an index is filled); the natives themselves are the
// evaluator's, which fills the table at start-up: `kInfo` and `init` are defined in
// evaluator/natives.cpp.
#pragma once
#include "runtime/cell.h"

namespace zel::natives {

inline constexpr i32 kTableSize = 120;
inline constexpr i32 kCount = 107;

using Entry = void (*)(bool check, const i32* refinements);

struct Table {
  Entry entries[kTableSize] = {};
  i32 next_free = 1;
};

extern Table table;

// What each native takes, in index order: its name, its argument count and its refinements.
struct Info {
  const char* name;
  i32 arguments;
  i32 refinements;
};
extern const Info kInfo[kCount];

// Appends the entries at the next free index.
void register_(i32 count, const Entry* entries);
// Empties the table and registers the 107 natives.
void init();
// The entry at the 1-based index; an empty slot or an index outside the table gives
// `unavailable`.
Entry entry(i32 index);
// The entry of a native that is not there: raises internal `not-done`.
void unavailable(bool check, const i32* refinements);

}  // namespace zel::natives

// Reference slots: native code keeps a value alive across collections by a small integer handle
// instead of a pointer. The value is copied into a slot of one block that the collector marks
// as a root; the handle is the slot's 1-based number.
//
// Invariants: the slot block's tail is always at the end of its data area; a free slot is an
// integer! cell whose payload 2 is the 0-based index of the next free slot (-1 at the end); the
// free list starts at the most recently freed slot.
#pragma once
#include "runtime/cell.h"

namespace zel::references {

inline constexpr i32 kInitialSlots = 100;

// Makes the slot block (100 slots, all free).
void init();
// Stores a copy of the value; returns its handle. The block doubles when no slot is free.
i32 add(const Cell* value);
// The slot of a handle; valid until the next allocation.
Cell* get(i32 handle);
// Frees a slot; handle 0 and handles out of range do nothing.
void remove(i32 handle);
// The collector's root: the slot block and every value in it (nothing before `init`).
void mark_roots();
// Number of slots the block holds.
i32 capacity();

}  // namespace zel::references

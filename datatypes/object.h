// object!: a context of kind 2 with `self`, a class id and an optional event table.
//
// Object cell (object!, error! and port! share it): payload 1 the context node, 2 the class id,
// 3 the event table node (0 when the object has neither change handler). The context's owner
// cell holds a copy of the object cell.
#pragma once
#include "runtime/cell.h"

namespace zel::object {

inline constexpr u32 kFirstRuntimeClass = 1000000;

// Writes into the cell a new empty object (class id 0, no events) with room for `slots` fields.
Cell* create(Cell* cell, i32 slots);
// A new class id for objects made at run time.
u32 get_new_id();

}  // namespace zel::object

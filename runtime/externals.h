// The external-handle table: resources outside the memory manager (an image's bitmap) that live
// as long as some value refers to them.
//
// An owner stores its resource in a slot and keeps the slot's index (values hold indexes, never
// pointers). The collector marks the slots of the values it finds live; the sweep after marking
// releases every unmarked slot through its class's release callback and frees it.
//
// Invariants:
// - A slot is either free (class word exactly kFree, object null, on the free chain) or in use
//   (on the used chain, most recently stored first).
// - Marks exist only between the collector's marking and the following sweep.
// - Release callbacks run inside a collection: they must not allocate series.
#pragma once
#include "runtime/arena.h"

namespace zel::externals {

using Release = void (*)(void* object);

inline constexpr int kMaxClasses = 20;
inline constexpr int kInitialSlots = 1000;
inline constexpr u32 kClassMask = 0xFF;
inline constexpr u32 kMark = 0x80000000;
inline constexpr u32 kFree = 0x40000000;

struct Slot {
  u32 class_word;  // class index in bits 0-7, kMark, or kFree alone for a free slot
  void* object;
  i32 next;        // next slot of the same chain, -1 at the end
};

// Empties both tables: no class, every slot free and chained in index order.
void init();
// Adds a class; returns its 1-based index, or 0 (no release) once the table's 20 are taken.
int register_type(const char* name, Release release);
// Stores a resource; returns its slot index. The table doubles when its last free slot is taken.
i32 store(void* object, int class_index);
// Frees a slot in use, first releasing its resource when `release` is set. Indexes that do not
// name a slot in use are ignored.
void remove(i32 index, bool release);
// Marks a slot in use for the running collection; a non-null object replaces the stored one.
// True when it was not marked before.
bool mark(i32 index, void* object);
// Calls the release callback of the slot's class on its object (nothing without a callback).
void release(i32 index);
// After marking: releases and frees every unmarked slot in use, clears the others' marks.
void sweep();

// Read access for the statistics and the tests (runtime/externals_probe.h has the rest).
const Slot& slot(i32 index);

}  // namespace zel::externals

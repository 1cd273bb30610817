// A table of records reached by 32-bit ids instead of addresses: the low 20 bits of an id are
// the slot, the high 12 bits the slot's generation. Removing a record bumps its slot's
// generation, so an id kept past the record's removal finds nothing, even after the slot is
// reused. Values handed to scripts (event!, later the text UI's widgets) carry such ids.
//
// Invariants: id 0 is never issued (generations start at 1); a live slot's generation is the
// one in the ids issued for it; free slots are reused most recently freed first.
#pragma once
#include <vector>

#include "runtime/arena.h"

namespace zel {

template <typename T>
class GenerationalTable {
 public:
  static constexpr u32 kSlotBits = 20;
  static constexpr u32 kSlotMask = (1u << kSlotBits) - 1;
  static constexpr u32 kGenerationMask = (1u << (32 - kSlotBits)) - 1;

  // Stores the record and answers its id; 0 when every slot is in use.
  u32 add(const T& record) {
    u32 slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() > kSlotMask) return 0;
      slot = static_cast<u32>(slots_.size());
      slots_.push_back(Slot{});
    }
    Slot& s = slots_[slot];
    s.live = true;
    s.record = record;
    return slot | (s.generation << kSlotBits);
  }

  // The live record of the id, or null for an id whose record is gone or was never issued.
  T* find(u32 id) {
    const u32 slot = id & kSlotMask;
    if (slot >= slots_.size()) return nullptr;
    Slot& s = slots_[slot];
    return s.live && s.generation == id >> kSlotBits ? &s.record : nullptr;
  }

  // Ends the record of the id; an id that finds nothing changes nothing.
  void remove(u32 id) {
    if (find(id) == nullptr) return;
    Slot& s = slots_[id & kSlotMask];
    s.live = false;
    s.record = T{};
    s.generation = s.generation == kGenerationMask ? 1 : s.generation + 1;
    free_.push_back(id & kSlotMask);
  }

  // Calls f on every live record (the collector's marking of the cells they hold).
  template <typename F>
  void for_each(F f) {
    for (Slot& s : slots_) {
      if (s.live) f(s.record);
    }
  }

 private:
  struct Slot {
    u32 generation = 1;
    bool live = false;
    T record{};
  };
  std::vector<Slot> slots_;
  std::vector<u32> free_;
};

}  // namespace zel

// The words a run has loaded, by their spelling in its input: a repeated word skips the symbol
// table and the global-context lookup and becomes a copy of the binding found the first time.
//
// Open addressing with linear probing over a power-of-two table kept at most half full. A key
// is the spelling's first 8 bytes (zero-padded) and a hash of all of it, computed once per
// word; a word of up to 8 bytes is matched without reading its text again.
//
// Invariants:
// - Entries point into the run's input, which outlives the run (and so the table).
// - An entry is only added once its word is bound in the global context, whose word indexes
//   stay as they are for the run.
#pragma once
#include <cstring>
#include <vector>

#include "runtime/cell.h"

namespace zel::lexer {

class WordTable {
 public:
  struct Key {
    u64 head;  // the first 8 bytes, zero-padded
    u32 hash;
  };
  // The symbol and the word's index in the global context. The context's node is not kept:
  // a collection may move it, and this table is no collector root.
  struct Binding {
    i32 symbol;
    u32 index;
  };

  // The key of the `length` (> 0) bytes at `text`; bytes up to `limit` may be read past them.
  // Inline for the common word of up to 8 bytes with 8 readable: every loaded word is keyed.
  static Key key_of(const u8* text, u32 length, const u8* limit) {
    if (length > 8 || limit - text < 8) return key_of_any(text, length, limit);
    u64 head;
    std::memcpy(&head, text, 8);
    head &= ~0ull >> (64 - 8 * length);
    return {head, final_hash((length ^ head) * kMultiplier)};
  }

  // Inline: every loaded word looks itself up.
  const Binding* find(const Key& key, const u8* text, u32 length) const {
    const Entry* slots = slots_.data();
    const u32 mask = static_cast<u32>(slots_.size()) - 1;
    for (u32 i = key.hash & mask;; i = (i + 1) & mask) {
      const Entry& e = slots[i];
      if (!e.text) return nullptr;
      if (e.hash == key.hash && e.head == key.head && e.length == length &&
          (length <= 8 || std::memcmp(e.text + 8, text + 8, length - 8) == 0)) {
        return &e.binding;
      }
    }
  }

  void add(const Key& key, const u8* text, u32 length, const Binding& binding);

 private:
  struct Entry {
    u64 head;
    const u8* text;  // null: an empty slot
    u32 length;
    u32 hash;
    Binding binding;
  };
  static constexpr u32 kInitialSlots = 256;
  static constexpr u64 kMultiplier = 0x9E3779B97F4A7C15ull;

  static Key key_of_any(const u8* text, u32 length, const u8* limit);
  // A word's bytes differ most near its end (name-1, name-2 ...), which the multiplications
  // carry only upwards: the high half is folded down before the slot bits are taken.
  static u32 final_hash(u64 h) { return static_cast<u32>(((h ^ (h >> 32)) * kMultiplier) >> 32); }

  void grow();

  std::vector<Entry> slots_ = std::vector<Entry>(kInitialSlots);
  u32 count_ = 0;
};

}  // namespace zel::lexer

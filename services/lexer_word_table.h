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
  static Key key_of(const u8* text, u32 length, const u8* limit);

  const Binding* find(const Key& key, const u8* text, u32 length) const;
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

  void grow();

  std::vector<Entry> slots_ = std::vector<Entry>(kInitialSlots);
  u32 count_ = 0;
};

}  // namespace zel::lexer

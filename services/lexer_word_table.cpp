// The table of the words a run has loaded (lexer_word_table.h).
#include "services/lexer_word_table.h"

#include <cstring>

namespace zel::lexer {

namespace {

u64 load8(const u8* p) {
  u64 v;
  std::memcpy(&v, p, 8);
  return v;
}

// The `n` (1 to 8) bytes at p as a little-endian number, the upper bytes zero.
u64 load_tail(const u8* p, u32 n, const u8* limit) {
  // When limit allows, this reads 8 bytes at once and masks them; otherwise it reads byte by byte.
  // n must be 1 to 8, since the shift is 64 - 8n.
  if (limit - p >= 8) return load8(p) & (~0ull >> (64 - 8 * n));
  u64 v = 0;
  for (u32 i = 0; i < n; ++i) v |= static_cast<u64>(p[i]) << (8 * i);
  return v;
}

}  // namespace

WordTable::Key WordTable::key_of_any(const u8* text, u32 length, const u8* limit) {
  const u64 head = load_tail(text, length < 8 ? length : 8, limit);
  // Mixing in the length keeps a spelling apart from a longer one that shares its zero-padded
  // head.
  u64 h = (length ^ head) * kMultiplier;
  for (u32 i = 8; i < length; i += 8) {
    const u32 n = length - i < 8 ? length - i : 8;
    h = (h ^ load_tail(text + i, n, limit)) * kMultiplier;
  }
  return {head, final_hash(h)};
}

void WordTable::add(const Key& key, const u8* text, u32 length, const Binding& binding) {
  // Growing before the probe keeps at least half the slots empty, so the probe loops here and in
  // find always end. add does not look for an existing entry.
  if (2 * (count_ + 1) > slots_.size()) grow();
  const u32 mask = static_cast<u32>(slots_.size()) - 1;
  u32 i = key.hash & mask;
  while (slots_[i].text) i = (i + 1) & mask;
  slots_[i] = Entry{key.head, text, length, key.hash, binding};
  ++count_;
}

void WordTable::grow() {
  // Entries are re-placed by their stored hash, so no text is read again.
  std::vector<Entry> old(slots_.size() * 2);
  old.swap(slots_);
  const u32 mask = static_cast<u32>(slots_.size()) - 1;
  for (const Entry& e : old) {
    if (!e.text) continue;
    u32 i = e.hash & mask;
    while (slots_[i].text) i = (i + 1) & mask;
    slots_[i] = e;
  }
}

}  // namespace zel::lexer

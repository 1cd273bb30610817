// Low-level arrays over series buffers: byte, 32-bit integer and 32-bit pointer accessors.
#include "runtime/arrays.h"

#include <cstring>
#include <vector>

#include "runtime/memory.h"
#include "runtime/series.h"

namespace zel::array {

namespace {

// The buffer is looked up on each call and never held, because growing the array can move it.
SeriesBuffer* of(addr_t node) { return memory::series_of(node); }

// Reserves n bytes at the tail; returns their address.
addr_t grow(addr_t node, i32 n) { return series::alloc_tail_bytes(memory::buffer_of(node), n); }

// The index is 1-based, so index 1 is the word at offset. The reference points into the arena and
// goes stale after anything that grows the series.
u32& word_at(addr_t node, i32 index) {
  return *arena::as<u32>(of(node)->offset + 4 * static_cast<u32>(index - 1));
}

// Scans whole words from offset to tail. It answers a byte offset (0, 4, 8…), not an index, so
// remove_at can take it as it is. A match in the third word gives 8.
i32 find_word(addr_t node, u32 value) {
  const SeriesBuffer* s = of(node);
  for (addr_t a = s->offset; a + 4 <= s->tail; a += 4) {
    if (arena::word(a) == value) return static_cast<i32>(a - s->offset);
  }
  return -1;
}

// The bound is the full 4 GiB span of the arena above base.
bool in_arena(const u8* p) {
  return p >= arena::base && p < arena::base + (u64{1} << 32);
}

}  // namespace

// Only the unit bits of the flags are replaced; the other flag bits stay.
addr_t make(i32 count, i32 unit) {
  const addr_t node = memory::alloc_bytes(count * unit);
  SeriesBuffer* s = of(node);
  s->flags = (s->flags & ~series_flag::unit_mask) | static_cast<u32>(unit);
  return node;
}

// Bytes in use divided by the unit: 12 bytes with unit 4 give 3.
i32 length_q(addr_t node) {
  const SeriesBuffer* s = of(node);
  return static_cast<i32>((s->tail - s->offset) / memory::unit_of(s));
}

// Only the tail moves. The contents and the capacity stay.
void clear(addr_t node) { of(node)->tail = of(node)->offset; }

// Index 3 with unit 4 sets tail to offset + 8, keeping two elements.
void clear_at(addr_t node, i32 index) {
  SeriesBuffer* s = of(node);
  s->tail = s->offset + static_cast<u32>(index - 1) * memory::unit_of(s);
}

addr_t copy(addr_t node) { return memory::copy_series(memory::buffer_of(node)); }

addr_t data(addr_t node) { return of(node)->offset; }

void append_byte(addr_t node, u8 byte) { *arena::at(grow(node, 1)) = byte; }

// index - 1 is used directly as a byte offset with no unit scaling, so this suits unit-1 arrays.
u8 pick_byte(addr_t node, i32 index) { return *arena::at(of(node)->offset + static_cast<u32>(index - 1)); }

addr_t append_bytes(addr_t node, const u8* source, i32 n) {
  // A source inside a series buffer could move while the array grows: copy it out first.
  std::vector<u8> moved;
  // grow may move the buffer that source points into, so the bytes are first copied into a
  // std::vector outside the arena.
  if (in_arena(source)) {
    moved.assign(source, source + n);
    source = moved.data();
  }
  const addr_t at = grow(node, n);
  if (n > 0) std::memcpy(arena::at(at), source, static_cast<size_t>(n));
  return at;
}

void append_int(addr_t node, i32 value) { arena::word(grow(node, 4)) = static_cast<u32>(value); }

i32 find_int(addr_t node, i32 value) { return find_word(node, static_cast<u32>(value)); }

i32 pick_int(addr_t node, i32 index) { return static_cast<i32>(word_at(node, index)); }

void insert_int(addr_t node, i32 value, i32 position) {
  // grow runs first, so s is fetched after any move, and the tail already counts the new slot.
  grow(node, 4);
  const SeriesBuffer* s = of(node);
  const addr_t at = s->offset + 4 * static_cast<u32>(position);
  // Shifts the words from at up to the old tail by one slot. Inserting v at position 1 into [a, b]
  // gives [a, v, b]; position 0 inserts at the front.
  std::memmove(arena::at(at + 4), arena::at(at), s->tail - 4 - at);
  arena::word(at) = static_cast<u32>(value);
}

addr_t append_ptr(addr_t node, u32 pointer) {
  const addr_t at = grow(node, 4);
  arena::word(at) = pointer;
  return at;
}

i32 find_ptr(addr_t node, u32 pointer) { return find_word(node, pointer); }

u32 pick_ptr(addr_t node, i32 index) { return word_at(node, index); }

void poke_ptr(addr_t node, i32 index, u32 pointer) { word_at(node, index) = pointer; }

// Only the first matching slot is removed.
void remove_ptr(addr_t node, u32 pointer) {
  const i32 at = find_ptr(node, pointer);
  if (at >= 0) remove_at(node, at, 4);
}

// Moves the bytes after the removed range down over it, then shortens the tail by n.
// remove_at(node, 4, 4) drops the second 32-bit element.
void remove_at(addr_t node, i32 offset, i32 n) {
  SeriesBuffer* s = of(node);
  const addr_t at = s->offset + static_cast<u32>(offset);
  std::memmove(arena::at(at), arena::at(at + static_cast<u32>(n)), s->tail - at - static_cast<u32>(n));
  s->tail -= static_cast<u32>(n);
}

}  // namespace zel::array

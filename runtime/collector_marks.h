// The mark of every node, kept beside the arena rather than in the buffer headers: marking then
// tests and sets a mark without loading the buffer's header (a buffer with no cells to visit is
// never loaded at all), and compaction reads the marks without writing every header back.
// Private to the collector.
//
// A mark is one byte per node address (nodes lie 4 bytes apart), in chunks of the map covering
// 64 KB of the arena each, made when a mark is first set in them and kept for the process; until
// then a chunk is absent (null), and its nodes are unmarked. The table is zero-initialised, so
// it costs start-up no relocations and no pages until chunks are made. A node is marked
// when its byte holds the stamp of the cycle: the stamp changes at the end of every cycle and at
// every init, so no clearing pass is needed; only when the stamps run out is every chunk zeroed.
//
// Invariants:
// - The stamp is never 0, which every byte of a fresh chunk holds: a node never marked is not
//   marked. Node 0 is never marked.
// - Every node frame has its chunks before marking starts (see `cover_node_frames`), so the two
//   markers only read the chunk table; a chunk that must be made during a cycle (a stale node
//   outside every frame) is made under a lock, published with release and read with acquire,
//   so the other marker sees its zeroed bytes.
// - Bytes are read and written with relaxed atomics: two markers may set the same mark, which is
//   idempotent.
#pragma once
#include <atomic>

#include "runtime/arena.h"

namespace zel::collector::detail::marks {

inline constexpr u32 kChunkShift = 16;  // arena bytes covered by one chunk: 64 KB
inline constexpr u32 kChunkBytes = (1u << kChunkShift) / 4;
inline constexpr u32 kChunks = 1u << (32 - kChunkShift);

// A mark byte. Not a character type, so that the compiler need not assume a mark written
// changes anything else (the stamp, cells, headers) and reload it.
enum class Mark : u8 { none = 0 };

struct Chunk {
  std::atomic<Mark*> bytes{nullptr};
};
extern Chunk chunks[kChunks];
extern Mark stamp;

// The chunk of `index`, made now if it was absent.
Mark* own_chunk(u32 index);

inline u32 chunk_index(u32 node) { return node >> kChunkShift; }
inline u32 byte_index(u32 node) { return (node & ((1u << kChunkShift) - 1)) >> 2; }
inline std::atomic_ref<Mark> mark_byte(Mark* chunk, u32 node) {
  return std::atomic_ref<Mark>(chunk[byte_index(node)]);
}

// The chunk holding the node's mark, for a test and a set with one look-up.
inline Mark* chunk_of(u32 node) {
  return chunks[chunk_index(node)].bytes.load(std::memory_order_acquire);
}
inline bool marked_in(Mark* chunk, u32 node) {
  return chunk && mark_byte(chunk, node).load(std::memory_order_relaxed) == stamp;
}
inline void set_in(Mark* chunk, u32 node) {
  if (!chunk) [[unlikely]] {
    chunk = own_chunk(chunk_index(node));
  }
  mark_byte(chunk, node).store(stamp, std::memory_order_relaxed);
}

inline bool marked(u32 node) { return marked_in(chunk_of(node), node); }
inline void set(u32 node) { set_in(chunk_of(node), node); }
inline void clear(u32 node) {
  Mark* chunk = chunks[chunk_index(node)].bytes.load(std::memory_order_acquire);
  if (chunk) mark_byte(chunk, node).store(Mark::none, std::memory_order_relaxed);
}

// Makes the chunks of every node frame, before marking starts.
void cover_node_frames();
// Ends the marks of this cycle: every node is unmarked from now on.
void next_stamp();

}  // namespace zel::collector::detail::marks

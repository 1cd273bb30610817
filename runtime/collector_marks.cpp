// The node marks: their chunks, made on demand and kept, and the stamp of the cycle; see
// collector_marks.h.
#include "runtime/collector_marks.h"

#include <algorithm>
#include <mutex>

#include "platform/virtual_memory.h"
#include "runtime/memory.h"

namespace zel::collector::detail::marks {

Chunk chunks[kChunks];
Mark stamp{1};

namespace {

std::mutex& chunk_lock() {
  static std::mutex* m = new std::mutex;
  return *m;
}

// Chunks are carved from slabs of populated memory: each page of a chunk taken one by one would
// fault on its first touch, which under a hypervisor costs tens of microseconds, and a heap of
// 100 MB with its node frames at new addresses made some 250 pages of marks in one cycle.
constexpr u32 kSlabChunks = 32;

// Under the chunk lock: a zeroed chunk.
Mark* fresh_chunk() {
  static Mark* slab = nullptr;
  static u32 left = 0;
  if (left == 0) {
    u8* bytes = platform::allocate_populated(u64{kSlabChunks} * kChunkBytes);
    if (bytes == nullptr) return new Mark[kChunkBytes]();
    slab = reinterpret_cast<Mark*>(bytes);
    left = kSlabChunks;
  }
  --left;
  return slab + left * kChunkBytes;
}

}  // namespace

// A chunk lives as long as the process, like the arena it describes.
Mark* own_chunk(u32 index) {
  const std::lock_guard l(chunk_lock());
  Mark* chunk = chunks[index].bytes.load(std::memory_order_acquire);
  if (!chunk) {
    chunk = fresh_chunk();
    chunks[index].bytes.store(chunk, std::memory_order_release);
  }
  return chunk;
}

void cover_node_frames() {
  for (addr_t f = memory::record.node_frame_head; f; f = memory::node_frame(f)->next) {
    const u32 count = memory::node_frame(f)->count;
    if (count == 0) continue;
    const addr_t first = memory::first_node(f);
    for (u32 i = chunk_index(first); i <= chunk_index(first + 4 * (count - 1)); ++i) {
      if (!chunks[i].bytes.load(std::memory_order_relaxed)) own_chunk(i);
    }
  }
}

void next_stamp() {
  if (stamp != Mark{255}) {
    stamp = Mark{static_cast<u8>(static_cast<u8>(stamp) + 1)};
    return;
  }
  for (Chunk& c : chunks) {
    Mark* chunk = c.bytes.load(std::memory_order_relaxed);
    if (chunk) std::fill(chunk, chunk + kChunkBytes, Mark::none);
  }
  stamp = Mark{1};
}

}  // namespace zel::collector::detail::marks

// The node marks: their chunks, made on demand and kept, and the stamp of the cycle; see
// collector_marks.h.
#include "runtime/collector_marks.h"

#include <algorithm>
#include <mutex>

#include "runtime/memory.h"

namespace zel::collector::detail::marks {

Chunk chunks[kChunks];
Mark stamp{1};

namespace {

std::mutex& chunk_lock() {
  static std::mutex* m = new std::mutex;
  return *m;
}

}  // namespace

// A chunk lives as long as the process, like the arena it describes.
Mark* own_chunk(u32 index) {
  const std::lock_guard l(chunk_lock());
  Mark* chunk = chunks[index].bytes.load(std::memory_order_acquire);
  if (!chunk) {
    chunk = new Mark[kChunkBytes]();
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

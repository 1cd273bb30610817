// The memory manager: nodes, series buffers and the frames they live in.
//
// Values never point at a buffer directly; they hold a node, a 32-bit slot in a node frame whose
// content is the arena address of the buffer's header, so the collector can move a buffer and
// repoint one node. Buffers are carved end to end from series frames by bumping the frame's
// heap; a buffer whose footprint reaches 2 MB gets a big frame of its own; the few buffers that
// must never move (root block, stacks, scratch cells) are fixed buffers in frames of their own.
//
// Invariants:
// - Buffers are only allocated here and only reclaimed by the collector; a full buffer is
//   replaced by a larger one (the old one keeps node 0 and loses its in-use flag) and no
//   buffer ever shrinks.
// - Every buffer's data area is 16-byte aligned, so cells in it are properly aligned: buffer
//   headers sit at addresses = 12 (mod 16) and the stride from one header to the next in a
//   series frame is `stride(size)` = size + 32, a multiple of 16.
// - `offset` and `tail` are absolute arena addresses and move with the buffer.
// - Any call that allocates may run the collector: refetch raw buffer pointers through the node
//   afterwards.
// ZEL_ASSERT (runtime/invariant.h) checks the alignment and size of every new buffer.
#pragma once
#include "runtime/arena.h"

namespace zel {

// Header of every series buffer; the data area follows it.
struct SeriesBuffer {
  u32 flags;
  u32 node;     // address of the buffer's node; 0 once replaced by a larger buffer
  i32 size;     // capacity of the data area in bytes, a multiple of 16
  u32 offset;   // address of the first used unit
  u32 tail;     // address one past the last used unit
};
static_assert(sizeof(SeriesBuffer) == 20);

namespace series_flag {
inline constexpr u32 unit_mask = 0x1F;
inline constexpr u32 owned = 0x00020000;
inline constexpr u32 complement = 0x00080000;
inline constexpr u32 fixed = 0x00100000;
inline constexpr u32 boot_code = 0x00400000;  // code of the boot library: traced as compiled
inline constexpr u32 big = 0x01000000;
inline constexpr u32 head_room = 0x10000000;
inline constexpr u32 plain = 0x20000000;
inline constexpr u32 in_use = 0x80000000;
}  // namespace series_flag

struct NodeFrame {
  u32 next;
  u32 prev;
  u32 count;      // number of node slots
  u32 free;       // first free node, 0 when full
  u32 used;       // nodes handed out
  u32 created;    // collector cycle count when made
  u32 last_used;  // `used` at the end of the previous collection
  u32 history;    // bit per collection, newest in bit 0: 1 when `used` did not change
  u32 evacuated;  // 1 once the collector moved every node out; gives out no node
};
static_assert(sizeof(NodeFrame) == 36);

struct SeriesFrame {
  u32 next;  // frame with the next higher address
  u32 prev;  // frame with the next lower address
  u32 size;  // bytes after the OS size word: header plus data area
  u32 heap;  // first free byte; buffers lie end to end from `first_buffer` up to here
  u32 end;   // one past the frame
};
static_assert(sizeof(SeriesFrame) == 20);

struct BigFrame {
  u32 next;
  u32 link;       // second link word, always 0
  u32 footprint;  // bytes of the buffer it holds
};

// The memory record: one per process.
struct MemoryRecord {
  u32 total;             // bytes obtained from the OS for all frames (page-rounded)
  u32 node_frame_head;
  u32 node_frame_tail;
  u32 current_node_frame;
  u32 series_frame_head;  // lowest address
  u32 current_series_frame;
  u32 series_frame_tail;  // highest address
  u32 base_frame_size;    // 1 MB
  u32 next_frame_size;    // data size of the next series frame
  u32 max_frame_size;     // 2 MB; also the big-buffer threshold
  u32 big_frame_head;
  u32 fixed_frame_head;   // frames of fixed buffers, linked through their first word
};

namespace memory {

inline constexpr i32 kNodesPerFrame = 10000;
inline constexpr u32 kBaseFrameSize = 0x100000;
inline constexpr u32 kMaxFrameSize = 0x200000;
inline constexpr u32 kMinUsefulFree = 0xCCCC;  // a frame with less free space is not worth using
inline constexpr i32 kReleaseListSize = 20000;
// Bytes between a series frame's (or big frame's) start and its first buffer header.
inline constexpr u32 kFrameHeaderBytes = 24;

extern MemoryRecord record;

inline SeriesBuffer* buffer(addr_t b) { return arena::as<SeriesBuffer>(b); }
// The buffer a node points at.
inline addr_t buffer_of(addr_t node) { return arena::word(node); }
inline SeriesBuffer* series_of(addr_t node) { return buffer(arena::word(node)); }
inline addr_t data_start(addr_t b) { return b + sizeof(SeriesBuffer); }
inline addr_t data_end(addr_t b) { return data_start(b) + static_cast<u32>(buffer(b)->size); }
inline u32 unit_of(const SeriesBuffer* s) { return s->flags & series_flag::unit_mask; }
// Distance from one buffer header to the next in a series frame.
inline u32 stride(i32 size) { return static_cast<u32>(size) + 32; }
// The footprint that decides whether a buffer goes to a big frame: header, data, spare word.
inline u32 footprint(i32 size) { return static_cast<u32>(size) + 24; }
inline addr_t first_buffer(addr_t series_frame) { return series_frame + kFrameHeaderBytes; }
inline NodeFrame* node_frame(addr_t f) { return arena::as<NodeFrame>(f); }
inline SeriesFrame* series_frame(addr_t f) { return arena::as<SeriesFrame>(f); }
inline addr_t first_node(addr_t node_frame) { return node_frame + sizeof(NodeFrame); }

void init();
void fill(addr_t start, addr_t end, u8 byte);

addr_t allocate_frame(u32 size);
void free_frame(addr_t frame);

addr_t new_node_frame(i32 count);
addr_t alloc_node();
void free_node(addr_t frame, addr_t node);
void free_node_frame(addr_t frame);
void free_empty_node_frames();

addr_t new_series_frame();
void free_series_frame(addr_t frame);
addr_t find_series_frame(u32 stride_bytes);

addr_t alloc_series_buffer(i32 count, i32 unit, i32 offset);
addr_t alloc_series(i32 count, i32 unit, i32 offset);
addr_t alloc_fixed_series(i32 count, i32 unit, i32 offset);
addr_t alloc_cells(i32 count);
addr_t alloc_unset_cells(i32 count);
addr_t alloc_bytes(i32 count);
addr_t alloc_codepoints(i32 count, i32 unit);
addr_t alloc_bytes_filled(i32 count, u8 byte);
void set_series_flags(addr_t node, u32 bits);

// The largest data area of a series buffer, in bytes.
inline constexpr i64 kMaxSeriesBytes = 0x7FFFFFF0;
// The size a buffer of `size` bytes grows to so that `needed` bytes fit: twice its size, or the
// need when that is more, but never past kMaxSeriesBytes. A need past it raises internal
// `no-memory` before anything is allocated or copied.
i32 grown_size(i32 size, i64 needed);

// Replacing a buffer by a larger one of `new_size` bytes (0: grown_size for one more unit).
addr_t expand_series(addr_t buffer, i32 new_size);
addr_t expand_series_copy(addr_t buffer, i32 new_size);
addr_t expand_series_filled(addr_t buffer, i32 new_size, u8 byte);
addr_t copy_series(addr_t buffer);

addr_t alloc_big(u32 footprint_bytes);
void free_big(addr_t buffer);
void sweep_big_frames();
// Restarts the counts of growth that pace collections (memory.cpp) from the series and big
// buffers there are now: called at the end of a collection, once the frames are swept.
void count_survivors();

// Returns every node, series, big and fixed-buffer frame to the operating system and leaves
// the memory manager empty, as before its first frame; every node and buffer is gone.
void free_all_frames();

void release_node(addr_t node);
void flush_released_nodes();

}  // namespace memory
}  // namespace zel

// The arena: one reserved virtual region that holds every structure the runtime addresses with
// 32-bit words (node frames, series frames, big frames, fixed buffers, the stacks).
//
// An arena address (`addr_t`) is a byte offset from the arena base; 0 is null and is never
// handed out. Cells and buffer headers store arena addresses, never C++ pointers, so record
// layouts keep their 32-bit sizes. A C++ pointer made from an address is a temporary: the
// collector moves buffers, so refetch it after anything that can allocate.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zel {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
using u64 = std::uint64_t;
using i64 = std::int64_t;
using addr_t = std::uint32_t;

namespace arena {

// Base of the reserved region; set once by `reserve` and never changed.
extern u8* base;

// Reserves the whole region (no memory committed). Idempotent.
void reserve();

inline u8* at(addr_t a) { return base + a; }
template <class T> inline T* as(addr_t a) { return reinterpret_cast<T*>(base + a); }
inline addr_t address_of(const void* p) {
  return static_cast<addr_t>(static_cast<const u8*>(p) - base);
}
// 32-bit word at an arena address (node slots, frame headers).
inline u32& word(addr_t a) { return *reinterpret_cast<u32*>(base + a); }

}  // namespace arena
}  // namespace zel

// The pointer map: key pointer to 32-bit value, open addressing with the hashtable's flags,
// probing and load factor, kept in the tracked heap so the collector can use it while it moves
// nodes (it maps old node addresses to new ones during evacuation).
#include <algorithm>
#include <cstring>

#include "runtime/murmur.h"
#include "runtime/pointer_table.h"
#include "runtime/tracked_heap.h"

namespace zel::pointer_map {

namespace {

constexpr u32 kEmpty = 2;
constexpr u32 kDeleted = 1;
constexpr u32 kOccupied = 0;
constexpr double kLoadFactor = 0.77;

i32 next_pow2(i64 n) {
  i64 p = 1;
  while (p < n) p <<= 1;
  return static_cast<i32>(p);
}

u32 flag(const u32* flags, i32 b) { return (flags[b >> 4] >> ((b & 15) * 2)) & 3; }
void set_flag(u32* flags, i32 b, u32 v) {
  const int shift = (b & 15) * 2;
  flags[b >> 4] = (flags[b >> 4] & ~(3u << shift)) | (v << shift);
}

u32* new_flags(i32 buckets) {
  const size_t words = static_cast<size_t>(std::max(buckets / 16, 1));
  u32* flags = static_cast<u32*>(runtime::allocate(words * 4));
  std::fill(flags, flags + words, 0xAAAAAAAAu);
  return flags;
}

// The first empty bucket of the key's sequence in a flags array of b buckets.
i32 first_empty(const u32* flags, i32 b, u32 key) {
  i32 i = static_cast<i32>(hash::mix_int(key)) & (b - 1);
  for (i32 step = 1; flag(flags, i) != kEmpty; ++step) i = (i + step) & (b - 1);
  return i;
}

// In-place rehash to b buckets (the pairs array grows first when needed).
void resize(PointerMap* m, i32 b) {
  const i32 bound = static_cast<i32>(b * kLoadFactor + 0.5);
  if (m->size >= bound) return;
  u32* fresh = new_flags(b);
  if (b > m->buckets) {
    m->pairs = static_cast<u32*>(runtime::resize(m->pairs, static_cast<size_t>(b) * 8));
  }
  for (i32 j = 0; j < m->buckets; ++j) {
    if (flag(m->flags, j) != kOccupied) continue;
    u32 key = m->pairs[2 * j];
    u32 value = m->pairs[2 * j + 1];
    set_flag(m->flags, j, kDeleted);
    for (;;) {
      const i32 i = first_empty(fresh, b, key);
      set_flag(fresh, i, kOccupied);
      if (i < m->buckets && flag(m->flags, i) == kOccupied) {
        std::swap(key, m->pairs[2 * i]);
        std::swap(value, m->pairs[2 * i + 1]);
        set_flag(m->flags, i, kDeleted);
        continue;
      }
      m->pairs[2 * i] = key;
      m->pairs[2 * i + 1] = value;
      break;
    }
  }
  runtime::free(m->flags);
  m->flags = fresh;
  m->buckets = b;
  m->upper_bound = bound;
  m->occupied = m->size;
}

}  // namespace

PointerMap* make(i32 n) {
  auto* m = static_cast<PointerMap*>(runtime::allocate_zero(sizeof(PointerMap)));
  m->buckets = next_pow2(static_cast<i64>(std::max(n, 4) / kLoadFactor));
  m->upper_bound = static_cast<i32>(m->buckets * kLoadFactor);
  m->flags = new_flags(m->buckets);
  m->pairs = static_cast<u32*>(runtime::allocate_zero(static_cast<size_t>(m->buckets) * 8));
  return m;
}

void put(PointerMap* m, u32 key, u32 value) {
  if (m->occupied >= m->upper_bound) {
    const i32 target = m->buckets > 2 * m->size ? m->buckets - 1 : m->buckets + 1;
    resize(m, std::max(next_pow2(target), 4));
  }
  const i32 mask = m->buckets - 1;
  i32 i = static_cast<i32>(hash::mix_int(key)) & mask;
  i32 deleted = -1;
  for (i32 step = 1; flag(m->flags, i) != kEmpty; ++step) {
    if (flag(m->flags, i) == kDeleted) {
      deleted = i;
    } else if (m->pairs[2 * i] == key) {
      m->pairs[2 * i + 1] = value;
      return;
    }
    i = (i + step) & mask;
  }
  if (deleted >= 0) {
    i = deleted;
  } else {
    m->occupied++;
  }
  m->size++;
  set_flag(m->flags, i, kOccupied);
  m->pairs[2 * i] = key;
  m->pairs[2 * i + 1] = value;
}

u32* get(PointerMap* m, u32 key) {
  const i32 mask = m->buckets - 1;
  i32 i = static_cast<i32>(hash::mix_int(key)) & mask;
  for (i32 step = 1; step <= m->buckets && flag(m->flags, i) != kEmpty; ++step) {
    if (flag(m->flags, i) == kOccupied && m->pairs[2 * i] == key) return &m->pairs[2 * i + 1];
    i = (i + step) & mask;
  }
  return nullptr;
}

void free(PointerMap* m) {
  runtime::free(m->flags);
  runtime::free(m->pairs);
  runtime::free(m);
}

}  // namespace zel::pointer_map

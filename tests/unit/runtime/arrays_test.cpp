/*
 * Tests for growable arrays stored in the arena. array::make takes a starting capacity and an
 * element unit: 1 for bytes, 4 for ints and pointers. The series size is in bytes, never below 16,
 * and doubles when full. pick, poke and clear_at take 1-based positions, insert takes a 0-based
 * index, and find and remove_at work in byte offsets, with -1 for no match. Every test runs in the
 * Heap fixture, so arrays live in a fresh heap that can collect them.
 */
#include "runtime/arrays.h"

#include <gtest/gtest.h>

#include "heap_fixture.h"

namespace zel::test {
namespace {

using Arrays = Heap;

TEST_F(Arrays, MakeGivesAnEmptyArrayOfTheUnit) {
  const addr_t a = array::make(0, 4);
  EXPECT_EQ(array::length_q(a), 0);
  EXPECT_EQ(memory::series_of(a)->size, 16);
  EXPECT_EQ(memory::unit_of(memory::series_of(a)), 4u);
  // An empty array has nothing to match, so find gives -1.
  EXPECT_EQ(array::find_ptr(a, 0), -1);
  EXPECT_EQ(memory::series_of(array::make(0, 1))->size, 16);
}

TEST_F(Arrays, IntsGrowByDoublingAndKeepTheirValues) {
  const addr_t a = array::make(2, 4);
  for (i32 i = 0; i < 100; ++i) array::append_int(a, i * 3);
  EXPECT_EQ(array::length_q(a), 100);
  // 100 ints need 400 bytes, and 512 is the first doubled series size that holds them.
  EXPECT_EQ(memory::series_of(a)->size, 512);
  EXPECT_EQ(array::pick_int(a, 1), 0);
  EXPECT_EQ(array::pick_int(a, 100), 297);
  // find returns a byte offset: 30 is element index 10, so it sits at offset 10 × 4 = 40.
  EXPECT_EQ(array::find_int(a, 30), 40);
  EXPECT_EQ(array::find_int(a, 31), -1);
  // Index 2 is 0-based, so -7 lands before the old third value. Position 3 now reads -7 and the
  // old 6 moves to position 4.
  array::insert_int(a, -7, 2);
  EXPECT_EQ(array::length_q(a), 101);
  EXPECT_EQ(array::pick_int(a, 2), 3);
  EXPECT_EQ(array::pick_int(a, 3), -7);
  EXPECT_EQ(array::pick_int(a, 4), 6);
  EXPECT_EQ(array::pick_int(a, 101), 297);
  // clear_at keeps only the elements before the given position, so position 3 leaves two.
  array::clear_at(a, 3);
  EXPECT_EQ(array::length_q(a), 2);
  array::clear_at(a, 1);
  EXPECT_EQ(array::length_q(a), 0);
}

TEST_F(Arrays, InsertIntoAFullArrayGrowsItFirst) {
  const addr_t a = array::make(4, 4);
  for (i32 i = 1; i <= 4; ++i) array::append_int(a, i);
  array::insert_int(a, 0, 0);
  // Four ints already fill the 16-byte series, so the insert doubles it to 32 before shifting the
  // elements.
  EXPECT_EQ(memory::series_of(a)->size, 32);
  for (i32 i = 1; i <= 5; ++i) EXPECT_EQ(array::pick_int(a, i), i - 1);
}

TEST_F(Arrays, PointersAreFoundPokedAndRemoved) {
  const addr_t a = array::make(0, 4);
  for (u32 p : {0x1000u, 0x2000u, 0x3000u, 0x2000u}) array::append_ptr(a, p);
  // The first 0x2000 is the second pointer, at byte offset 4.
  EXPECT_EQ(array::find_ptr(a, 0x2000), 4);
  // Only the first match goes; the later 0x2000 stays at position 3.
  array::remove_ptr(a, 0x2000);
  EXPECT_EQ(array::length_q(a), 3);
  EXPECT_EQ(array::pick_ptr(a, 2), 0x3000u);
  EXPECT_EQ(array::pick_ptr(a, 3), 0x2000u);
  array::remove_ptr(a, 0x9999);
  EXPECT_EQ(array::length_q(a), 3);
  array::poke_ptr(a, 1, 0x4000);
  EXPECT_EQ(arena::word(array::data(a)), 0x4000u);
  // Byte offset 0 with a count of 8 bytes drops the first two pointers.
  array::remove_at(a, 0, 8);
  EXPECT_EQ(array::length_q(a), 1);
  EXPECT_EQ(array::pick_ptr(a, 1), 0x2000u);
  array::clear(a);
  EXPECT_EQ(array::length_q(a), 0);
}

TEST_F(Arrays, BytesAppendAndCopy) {
  const addr_t a = array::make(0, 1);
  for (u8 b = 0; b < 20; ++b) array::append_byte(a, b);
  const u8 more[] = {100, 101, 102};
  // The return value is the arena address where the appended bytes begin.
  const addr_t at = array::append_bytes(a, more, 3);
  EXPECT_EQ(arena::at(at)[2], 102);
  EXPECT_EQ(array::length_q(a), 23);
  EXPECT_EQ(array::pick_byte(a, 20), 19);
  EXPECT_EQ(array::pick_byte(a, 21), 100);
  const addr_t c = array::copy(a);
  EXPECT_EQ(array::length_q(c), 23);
  EXPECT_EQ(array::pick_byte(c, 23), 102);
}

// Appending an array's own contents survives the array moving while it grows, even when a
// collection runs inside the growth.
TEST_F(Arrays, AppendingFromAMovingBufferCopiesTheSourceFirst) {
  addr_t a = array::make(16, 1);
  const NodeRoot keep(a);
  for (u8 b = 0; b < 16; ++b) array::append_byte(a, b);
  collector::state.active = true;
  collector::state.stress = true;
  // The source points into a's own data, so growing the array from 16 to 32 bytes moves that
  // source away. The sixteen bytes must be taken from the source before the array grows.
  array::append_bytes(a, arena::at(array::data(a)), 16);
  // Positions 17 to 32 must repeat the values 0 to 15.
  for (i32 i = 1; i <= 32; ++i) EXPECT_EQ(array::pick_byte(a, i), (i - 1) % 16);
}

}  // namespace
}  // namespace zel::test

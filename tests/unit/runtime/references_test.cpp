/*
 * Tests the reference slot table. Handles are numbered from 1, and the table holds 100 slots and
 * doubles when full. A removed handle is reused before a new one is issued. A value held only in a
 * slot survives garbage collections until its handle is removed.
 */
#include "runtime/references.h"

#include <gtest/gtest.h>

#include "heap_fixture.h"

namespace zel::test {
namespace {

using References = Heap;

TEST_F(References, HandlesCountFromOneAndTheBlockDoubles) {
  for (i32 i = 1; i <= 100; ++i) {
    const Cell v{TYPE_INTEGER, 0, static_cast<u32>(i), 0};
    ASSERT_EQ(references::add(&v), i);
  }
  EXPECT_EQ(references::capacity(), 100);
  const Cell v{TYPE_INTEGER, 0, 101, 0};
  EXPECT_EQ(references::add(&v), 101);
  EXPECT_EQ(references::capacity(), 200);
  for (i32 i = 1; i <= 101; ++i) EXPECT_EQ(references::get(i)->data2, static_cast<u32>(i));
}

TEST_F(References, RemovedHandlesAreReusedFirst) {
  const Cell v{TYPE_NONE, 0, 0, 0};
  for (int i = 0; i < 10; ++i) references::add(&v);
  references::remove(5);
  // Handles 0 and 1000 name no slot. The adds below still return 5 and then 11, so these calls
  // freed nothing.
  references::remove(0);
  references::remove(1000);
  EXPECT_EQ(references::add(&v), 5);
  EXPECT_EQ(references::add(&v), 11);
}

TEST_F(References, AValueHeldOnlyInASlotSurvivesCollections) {
  i32 handle;
  {
    Cell block = make_block(1);
    const CellRoot keep(block);
    append(block, make_string("kept by a slot"));
    handle = references::add(&block);
  }
  // The CellRoot has gone out of scope, so the block is reachable only through the slot.
  // Allocating 300 strings of 20000 bytes forces collection cycles.
  collector::state.active = true;
  for (int i = 0; i < 300; ++i) make_string(std::string(20000, 'g'));
  ASSERT_GT(collector::state.stats.cycles, 0u);
  const Cell block = *references::get(handle);
  ASSERT_TRUE(node_ok(block.data2));
  EXPECT_EQ(text_of(at(block, 0)), "kept by a slot");
  references::remove(handle);
  // Once the handle is removed, one explicit cycle frees the block's node.
  collector::do_cycle();
  EXPECT_TRUE(node_free(block.data2));
}

}  // namespace
}  // namespace zel::test

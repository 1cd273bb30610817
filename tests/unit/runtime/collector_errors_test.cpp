// An error that escapes a collection (a marker's own, or no memory for the marking's work) ends
// the cycle cleanly on every marking path: it reaches the caller, the worker is free for the next
// drain, the epoch moves on, and the next cycle keeps every live value and frees the garbage.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "collector_paths.h"
#include "heap_fixture.h"
#include "runtime/collector.h"

namespace zel::test {
namespace {

struct MarkingFailed {};

// Which calls of the hashtable marker throw: the `fail_at`-th from the start of the cycle on any
// thread, or the first one on a thread other than the collecting one.
// Atomics: the marker may run on both threads at once.
std::atomic<int> table_calls{0};
std::atomic<int> fail_at{0};
std::atomic<bool> fail_on_worker{false};
std::atomic<bool> fail_when_evacuating{false};  // the first call in a cycle that moved nodes throws
std::thread::id collecting_thread;

void failing_table_marker(u32* slot) {
  if (fail_when_evacuating && collector::state.stats.nodes_cycles > 0) {
    fail_when_evacuating = false;
    throw MarkingFailed{};
  }
  const int call = ++table_calls;
  const bool on_worker = std::this_thread::get_id() != collecting_thread;
  // The collecting thread slows down until the worker has work of its own.
  if (fail_on_worker && !on_worker) std::this_thread::sleep_for(std::chrono::microseconds(20));
  if (fail_on_worker ? on_worker : call == fail_at) {
    fail_at = 0;
    fail_on_worker = false;
    throw MarkingFailed{};
  }
  collector::mark_node(slot);
}

class CollectorErrors : public Heap, public ::testing::WithParamInterface<CollectorPath> {
 protected:
  // Node frames are not evacuated, so that the nodes of the garbage stay free to be checked.
  void SetUp() override {
    Heap::SetUp();
    collector::state.compact_node_frames = false;
    take_collector_path(GetParam());
    table_calls = 0;
    fail_at = 0;
    fail_on_worker = false;
    collecting_thread = std::this_thread::get_id();
    collector::set_hashtable_marker(failing_table_marker);
  }
  void TearDown() override {
    collector::set_hashtable_marker(nullptr);
    restore_collector_path();
    Heap::TearDown();
  }
};

INSTANTIATE_TEST_SUITE_P(Heaps, CollectorErrors, kCollectorPaths, collector_path_name);

using CollectorFailure = Heap;

std::string item_text(int i) { return "item " + std::to_string(i); }

// A wide block of items, each a string and a map, with a garbage string beside each item.
struct WideHeap {
  static constexpr int kItems = 6000;
  Cell top = make_block(kItems);
  std::vector<u32> garbage;

  WideHeap() {
    const CellRoot keep_top(top);
    for (int i = 0; i < kItems; ++i) {
      Cell item = make_block(2);
      const CellRoot keep_item(item);
      append(item, make_string(item_text(i)));
      append(item, Cell{TYPE_MAP, 0, memory::alloc_cells(1), memory::alloc_bytes(44)});
      garbage.push_back(make_string("garbage").data2);
      append(top, item);
    }
  }

  void verify_collected() const {
    ASSERT_TRUE(node_ok(top.data2));
    for (int i = 0; i < kItems; ++i) {
      const Cell item = at(top, i);
      ASSERT_TRUE(node_ok(item.data2)) << i;
      ASSERT_EQ(text_of(at(item, 0)), item_text(i)) << i;
      ASSERT_TRUE(node_ok(at(item, 1).data3)) << i;
      ASSERT_TRUE(node_free(garbage[static_cast<size_t>(i)])) << i;
    }
  }
};

// Runs cycles until one fails (the first, unless the failing call comes only on the worker, which
// may find no table to mark in a cycle): the error reaches the caller, and the collector is
// whole for the cycles after it.
void expect_failed_cycle_then_sound(WideHeap& heap, CollectorPath path) {
  bool failed = false;
  for (int i = 0; i < 100 && !failed; ++i) {
    const u32 epoch = collector::state.epoch;
    const u32 cycles = collector::state.stats.cycles;
    try {
      collector::do_cycle();
    } catch (const MarkingFailed&) {
      failed = true;
      EXPECT_NE(collector::state.epoch, epoch) << "nodes cached before the cycle may have moved";
      EXPECT_EQ(collector::state.stats.cycles, cycles);
    }
    EXPECT_FALSE(collector::collecting_q());
  }
  ASSERT_TRUE(failed);
  for (int round = 0; round < 3; ++round) {
    const u32 engaged = collector::probe::engagements();
    collector::do_cycle();
    SCOPED_TRACE(testing::Message() << "cycle " << round << " after the error");
    heap.verify_collected();
    if (shared_marking(path)) {
      EXPECT_GT(collector::probe::engagements(), engaged) << "the workers take part again";
    }
  }
}

TEST_P(CollectorErrors, AnErrorInMarkingEndsTheCycleCleanly) {
  for (const int at_call : {1, WideHeap::kItems / 2, WideHeap::kItems}) {
    SetUp();
    WideHeap heap;
    const CellRoot keep(heap.top);
    fail_at = at_call;
    SCOPED_TRACE(testing::Message() << "failing at table " << at_call);
    expect_failed_cycle_then_sound(heap, GetParam());
  }
}

TEST_P(CollectorErrors, AnErrorOnTheWorkerReachesTheCollectingThread) {
  if (!shared_marking(GetParam())) {
    GTEST_SKIP() << "only a worker's own marking";
  }
  WideHeap heap;
  const CellRoot keep(heap.top);
  fail_on_worker = true;
  expect_failed_cycle_then_sound(heap, GetParam());
}

// A cycle that moved nodes out of a sparse frame and then failed in marking leaves some slots
// naming the old nodes and some the new: it ends the process with a message.
TEST_F(CollectorFailure, ACycleThatMovedNodesAndFailedEndsTheProcess) {
  collector::set_hashtable_marker(failing_table_marker);
  collector::state.compact_node_frames = true;
  Cell keep_list = make_block(16000);
  const CellRoot keep(keep_list);
  // First in the list, so that marking fails before it reaches the strings.
  append(keep_list, Cell{TYPE_MAP, 0, memory::alloc_cells(1), memory::alloc_bytes(44)});
  const addr_t first = memory::record.node_frame_head;
  for (int i = 0; memory::node_frame(first)->free != 0; ++i) {
    const Cell s = make_string("first " + std::to_string(i));
    if (i % 100 == 0) append(keep_list, s);  // the rest of the first frame dies
  }
  constexpr int kSecond = 4000;  // a sparse second frame, evacuated once idle
  for (int i = 0; i < kSecond; ++i) append(keep_list, make_string("second " + std::to_string(i)));
  fail_when_evacuating = true;
  // Slots were forwarded to the moved nodes in part only: the process cannot go on.
  EXPECT_DEATH(
      {
        for (int i = 0; i < 12; ++i) {
          try {
            collector::do_cycle();
          } catch (const MarkingFailed&) {}
        }
      },
      "the collector failed while it was moving nodes");
  fail_when_evacuating = false;
  collector::set_hashtable_marker(nullptr);
}

}  // namespace
}  // namespace zel::test

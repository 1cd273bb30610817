#include "runtime/collector.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "collector_paths.h"
#include "heap_fixture.h"
#include "runtime/fire.h"

namespace zel::test {
namespace {

using Collector = Heap;

class CollectorPaths : public Heap, public ::testing::WithParamInterface<CollectorPath> {
 protected:
  void SetUp() override {
    Heap::SetUp();
    take_collector_path(GetParam());
  }
  void TearDown() override {
    restore_collector_path();
    Heap::TearDown();
  }
};

INSTANTIATE_TEST_SUITE_P(Heaps, CollectorPaths, kCollectorPaths, collector_path_name);

std::string leaf_text(int id, int i) {
  std::string text = "n";
  text += std::to_string(id);
  text += '-';
  text += std::to_string(i);
  text.append(static_cast<size_t>(id * 7 % 90), 'x');
  return text;
}

// A tree of blocks: each holds three strings and, above level 0, two nested blocks; garbage
// strings are allocated in between so that live buffers are interleaved with dead ones.
Cell build(int level, int id, int garbage) {
  Cell block = make_block(1);
  const CellRoot keep(block);
  for (int i = 0; i < 3; ++i) {
    for (int g = 0; g < garbage; ++g) make_string(std::string(static_cast<size_t>(100 + g * 40), 'g'));
    append(block, make_string(leaf_text(id, i)));
  }
  if (level > 0) {
    append(block, build(level - 1, 2 * id + 1, garbage));
    append(block, build(level - 1, 2 * id + 2, garbage));
  }
  return block;
}

void verify(const Cell& block, int level, int id) {
  ASSERT_TRUE(node_ok(block.data2)) << "block " << id;
  ASSERT_EQ(length_of(block), level > 0 ? 5 : 3) << "block " << id;
  for (int i = 0; i < 3; ++i) {
    const Cell s = at(block, i);
    ASSERT_EQ(type_of(&s), TYPE_STRING);
    ASSERT_TRUE(node_ok(s.data2)) << "string " << id << "-" << i;
    ASSERT_EQ(text_of(s), leaf_text(id, i));
  }
  if (level > 0) {
    verify(at(block, 3), level - 1, 2 * id + 1);
    verify(at(block, 4), level - 1, 2 * id + 2);
  }
}

// Series frames whose buffers are all dead are emptied; the lowest and the highest stay.
TEST_F(Collector, DeadFramesAreFreedExceptTheFirstAndTheLast) {
  for (int i = 0; i < 600; ++i) make_string(std::string(10000, 'd'));
  ASSERT_GE(series_frame_count(), 4);
  const u32 total = memory::record.total;
  collector::do_cycle();
  EXPECT_EQ(series_frame_count(), 2);
  const addr_t last = memory::record.series_frame_tail;
  EXPECT_EQ(memory::series_frame(last)->heap, memory::first_buffer(last));
  EXPECT_LT(memory::record.total, total);
  // Only the reference-slot block is left.
  EXPECT_EQ(memory::node_frame(memory::record.node_frame_head)->used, 1u);
  EXPECT_EQ(collector::state.stats.cycles, 1u);
}

// Live data keeps its contents and every node points at its buffer after compaction, whether
// garbage is sparse or dense, and across repeated cycles that evacuate sparse node frames.
TEST_P(CollectorPaths, LiveDataSurvivesCompaction) {
  struct Case { int levels, garbage, cycles; bool evacuates; } cases[] = {
      {6, 0, 1, false}, {6, 3, 1, false}, {7, 6, 3, false}, {5, 30, 9, false}, {7, 30, 10, true}};
  for (const auto& c : cases) {
    SetUp();
    Cell tree = build(c.levels, 0, c.garbage);
    const CellRoot keep(tree);
    for (int i = 0; i < c.cycles; ++i) collector::do_cycle();
    SCOPED_TRACE(testing::Message() << c.levels << " levels, garbage " << c.garbage);
    EXPECT_EQ(collector::state.stats.nodes_cycles > 0, c.evacuates);
    verify(tree, c.levels, 0);
    // More allocation after compaction reuses the freed room and leaves the tree intact.
    build(3, 1000, c.garbage);
    collector::do_cycle();
    verify(tree, c.levels, 0);
  }
}

// A wide heap, where the markers take part and meet on the blocks every item shares: every live
// value survives with its contents and every garbage string goes back. With one worker and with
// the most a drain engages.
TEST_F(Collector, SharedMarkersShareAWideHeap) {
  for (const CollectorPath path : {CollectorPath::two_threads, CollectorPath::most_threads}) {
    SetUp();
    SCOPED_TRACE(collector_path_name({path, 0}));
    take_collector_path(path);
    constexpr int kItems = 20000;
    Cell shared = make_block(2);
    const CellRoot keep_shared(shared);
    append(shared, make_string("shared"));
    Cell top = make_block(kItems);
    const CellRoot keep_top(top);
    std::vector<u32> garbage;
    for (int i = 0; i < kItems; ++i) {
      Cell item = make_block(3);
      const CellRoot keep_item(item);
      append(item, make_string(leaf_text(i, 0)));
      garbage.push_back(make_string(leaf_text(i, 1)).data2);
      append(item, shared);
      append(top, item);
    }
    const u32 engaged = collector::probe::engagements();
    collector::do_cycle();
    restore_collector_path();
    EXPECT_GT(collector::probe::engagements(), engaged);
    ASSERT_TRUE(node_ok(shared.data2));
    EXPECT_EQ(text_of(at(shared, 0)), "shared");
    for (int i = 0; i < kItems; ++i) {
      const Cell item = at(top, i);
      ASSERT_TRUE(node_ok(item.data2)) << i;
      ASSERT_EQ(text_of(at(item, 0)), leaf_text(i, 0)) << i;
      ASSERT_EQ(at(item, 1).data2, shared.data2) << i;
      ASSERT_TRUE(node_free(garbage[static_cast<size_t>(i)])) << i;
    }
  }
}

// The hand-over and the end of a shared drain, run many times: every drain of every cycle engages
// the workers from its first range, on a tree whose garbage shifts between cycles, and no live
// value is ever lost (a drain ending while work is still held would leave a buffer unmarked,
// freed and reused). With one worker and with the most a drain engages.
TEST_F(Collector, ManySharedDrainsLoseNoWork) {
  for (const CollectorPath path : {CollectorPath::two_threads, CollectorPath::most_threads}) {
    SetUp();
    SCOPED_TRACE(collector_path_name({path, 0}));
    take_collector_path(path);
    constexpr int kLevels = 9;
    Cell tree = build(kLevels, 0, 1);
    const CellRoot keep(tree);
    const u32 engaged = collector::probe::engagements();
    for (int cycle = 0; cycle < 150; ++cycle) {
      build(2, 5000 + cycle, cycle % 4);  // garbage of varying shape between cycles
      collector::do_cycle();
      SCOPED_TRACE(testing::Message() << "cycle " << cycle);
      verify(tree, kLevels, 0);
      if (testing::Test::HasFatalFailure()) break;
    }
    restore_collector_path();
    EXPECT_GE(collector::probe::engagements() - engaged, 150u);
  }
}

// Runs move into the free tail of the previous frame while it has more than 52428 bytes.
TEST_P(CollectorPaths, RunsMoveIntoThePreviousFrame) {
  Cell keep_list = make_block(64);
  const CellRoot keep(keep_list);
  const addr_t first = memory::record.series_frame_head;
  while (memory::record.series_frame_tail == first) make_string(std::string(10000, 'd'));
  for (int i = 0; i < 20; ++i) append(keep_list, make_string(std::string(1000, static_cast<char>('a' + i))));
  collector::do_cycle();
  for (int i = 0; i < 20; ++i) {
    const Cell s = at(keep_list, i);
    ASSERT_TRUE(node_ok(s.data2));
    EXPECT_EQ(text_of(s), std::string(1000, static_cast<char>('a' + i)));
    const addr_t b = memory::buffer_of(s.data2);
    EXPECT_TRUE(b > first && b < memory::series_frame(first)->end) << "moved into the first frame";
  }
}

// A rooted cell that still names a freed node (a stack cell never written since) is no
// reference: marking leaves the node, whose word now links free nodes, and the free list whole.
TEST_P(CollectorPaths, AFreedNodeInAStaleCellIsLeftAlone) {
  std::vector<Cell> gone;
  for (int i = 0; i < 4; ++i) gone.push_back(make_string("gone"));
  collector::do_cycle();
  std::vector<Cell> stale = gone;
  const CellsRoot keep(stale.data(), static_cast<u32>(stale.size()));
  for (int i = 0; i < 3; ++i) collector::do_cycle();
  for (addr_t f = memory::record.node_frame_head; f; f = memory::node_frame(f)->next) {
    const NodeFrame* nf = memory::node_frame(f);
    const addr_t first = memory::first_node(f);
    u32 free = 0;
    for (addr_t n = nf->free; n != 0 && free <= nf->count; n = arena::word(n), ++free) {
      ASSERT_TRUE(n >= first && n < first + 4 * nf->count) << "free list broken at " << free;
    }
    EXPECT_EQ(free, nf->count - nf->used);
  }
  const Cell fresh = make_string("fresh");
  EXPECT_EQ(text_of(fresh), "fresh");
}

// The collector marks blocks nested far deeper than the native stack could recurse.
TEST_P(CollectorPaths, DeeplyNestedBlocksAreMarkedWithoutRecursion) {
  constexpr int kDepth = 300000;
  Cell outer = make_block(1);
  const CellRoot keep(outer);
  for (int i = 0; i < kDepth; ++i) {
    Cell inner = make_block(1);
    append(inner, outer);
    outer = inner;
  }
  make_string("garbage");
  collector::do_cycle();
  Cell walk = outer;
  int depth = 0;
  while (length_of(walk) == 1) {
    ASSERT_TRUE(node_ok(walk.data2));
    walk = at(walk, 0);
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
}

TEST_F(Collector, GuardedLocalsSurvive) {
  u32 node = make_string("held by a node guard").data2;
  const NodeRoot keep_node(node);
  Cell cell = make_block(2);
  const CellRoot keep_cell(cell);
  append(cell, make_string("held by a cell guard"));
  Cell run[3] = {make_string("run 0"), make_string("run 1"), make_string("run 2")};
  const CellsRoot keep_run(run, 3);
  collector::state.active = true;
  for (int i = 0; i < 300; ++i) make_string(std::string(20000, 'g'));  // forces collections
  ASSERT_GT(collector::state.stats.cycles, 0u);
  ASSERT_TRUE(node_ok(node));
  EXPECT_EQ(text_of(Cell{TYPE_STRING, 0, node, 0}), "held by a node guard");
  EXPECT_EQ(text_of(at(cell, 0)), "held by a cell guard");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(text_of(run[i]), "run " + std::to_string(i));
}

// What the collector reads of each guard, innermost first: a node guard's variable, or the
// cells a cell guard holds and their count (none for an empty run).
TEST_F(Collector, GuardsTellWhatTheyHold) {
  u32 node = 0;
  Cell one{};
  Cell run[4] = {};
  const RootGuard* const outside = RootGuard::top();
  {
    const NodeRoot a(node);
    const CellRoot b(one);
    const CellsRoot c(run, 4);
    const CellsRoot d(run, 0);
    struct Expected {
      RootGuard::Kind kind;
      u32* node;
      Cell* cell;
      u32 count;
    };
    const Expected expected[] = {{RootGuard::Kind::cell, nullptr, run, 0},
                                 {RootGuard::Kind::cell, nullptr, run, 4},
                                 {RootGuard::Kind::cell, nullptr, &one, 1},
                                 {RootGuard::Kind::node, &node, nullptr, 1}};
    const RootGuard* g = RootGuard::top();
    for (const Expected& e : expected) {
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(g->kind(), e.kind);
      EXPECT_EQ(g->node_slot(), e.node);
      EXPECT_EQ(g->cell(), e.cell);
      EXPECT_EQ(g->count(), e.count);
      g = g->below();
    }
    EXPECT_EQ(g, outside);
  }
  EXPECT_EQ(RootGuard::top(), outside);
}

// A node frame whose used count stayed the same over six collections and that holds fewer than
// 5000 nodes is emptied into the other frames, when more than 10000 nodes are free there.
TEST_P(CollectorPaths, SparseIdleNodeFramesAreEvacuated) {
  struct Case { int used_in_second; bool evacuated; } cases[] = {{4999, true}, {5000, false}};
  for (const auto& c : cases) {
    SetUp();
    collector::state.compact_node_frames = true;
    Cell keep_list = make_block(16000);
    const CellRoot keep(keep_list);
    const addr_t first = memory::record.node_frame_head;
    for (int i = 0; memory::node_frame(first)->free != 0; ++i) {
      const Cell s = make_string("first " + std::to_string(i));
      if (i % 100 == 0) append(keep_list, s);  // the rest of the first frame dies
    }
    std::vector<u32> second_nodes;
    for (int i = 0; i < c.used_in_second; ++i) {
      const Cell s = make_string("second " + std::to_string(i));
      append(keep_list, s);
      second_nodes.push_back(s.data2);
    }
    ASSERT_EQ(node_frame_count(), 2);
    u32 guarded = second_nodes[7];
    const NodeRoot keep_node(guarded);
    Cell guarded_cell = Cell{TYPE_STRING, 0, second_nodes[8], 0};
    const CellRoot keep_cell(guarded_cell);
    cycles::push(second_nodes[9]);

    for (int i = 0; i < 10; ++i) collector::do_cycle();
    SCOPED_TRACE(c.used_in_second);
    EXPECT_EQ(collector::state.stats.nodes_cycles, c.evacuated ? 1u : 0u);
    EXPECT_EQ(node_frame_count(), c.evacuated ? 1 : 2);
    const i32 n = length_of(keep_list);
    for (i32 i = 0; i < n; ++i) ASSERT_TRUE(node_ok(at(keep_list, i).data2)) << i;
    for (i32 i = n - c.used_in_second; i < n; ++i) {
      const Cell s = at(keep_list, i);
      ASSERT_EQ(text_of(s), "second " + std::to_string(i - (n - c.used_in_second)));
      EXPECT_EQ(s.data2 == second_nodes[static_cast<size_t>(i - (n - c.used_in_second))], !c.evacuated);
    }
    EXPECT_EQ(guarded, at(keep_list, n - c.used_in_second + 7).data2) << "node guard forwarded";
    EXPECT_EQ(guarded_cell.data2, at(keep_list, n - c.used_in_second + 8).data2) << "cell guard forwarded";
    EXPECT_TRUE(cycles::find_q(at(keep_list, n - c.used_in_second + 9).data2)) << "cycle stack forwarded";
    cycles::reset();
  }
}

TEST_F(Collector, ActiveOffGrowsFramesInsteadOfCollecting) {
  for (int i = 0; i < 400; ++i) make_string(std::string(20000, 'g'));
  EXPECT_EQ(collector::state.stats.cycles, 0u);
  const int frames = series_frame_count();
  EXPECT_GE(frames, 4);
  collector::state.active = true;
  for (int i = 0; i < 400; ++i) make_string(std::string(20000, 'g'));
  EXPECT_GT(collector::state.stats.cycles, 0u);
  EXPECT_LE(series_frame_count(), frames) << "collections made room instead";
}

TEST_F(Collector, StressModeCollectsAtEveryAllocationWhileActive) {
  collector::state.stress = true;
  make_string("inactive");
  EXPECT_EQ(collector::state.stats.cycles, 0u);
  collector::state.active = true;
  for (int i = 0; i < 5; ++i) make_string("active");
  EXPECT_EQ(collector::state.stats.cycles, 5u);
}

TEST_F(Collector, BigBuffersLiveAsLongAsTheyAreReachable) {
  Cell live = make_string(std::string(3 << 20, 'b'));
  const CellRoot keep(live);
  make_string(std::string(3 << 20, 'd'));
  const u32 total = memory::record.total;
  collector::do_cycle();
  EXPECT_LT(memory::record.total, total);
  ASSERT_TRUE(node_ok(live.data2));
  EXPECT_TRUE(memory::series_of(live.data2)->flags & series_flag::big);
  EXPECT_EQ(arena::as<BigFrame>(memory::record.big_frame_head)->next, 0u) << "one big frame left";
}

TEST_F(Collector, BigGarbageIsCollectedByTheBytesItTakes) {
  collector::state.stress = false;  // counts the collections the big bytes cause
  collector::state.active = true;
  for (int i = 0; i < 30; ++i) make_string(std::string(3 << 20, 'g'));  // 90 MB, all garbage
  EXPECT_GE(collector::state.stats.cycles, 2u);
  EXPECT_LE(collector::state.stats.cycles, 10u) << "not one collection per big buffer";
  EXPECT_LT(memory::record.total, 40u << 20) << "dead big buffers go back to the system";
}

TEST_P(CollectorPaths, FixedBuffersAreMarkedButNeverMovedAndLoseTheirMark) {
  Cell fixed = Cell{TYPE_BLOCK, 0, memory::alloc_fixed_series(4, 16, 0), 0};
  const CellRoot keep(fixed);
  const addr_t where = memory::buffer_of(fixed.data2);
  append(fixed, make_string("in a fixed block"));
  collector::do_cycle();
  EXPECT_EQ(memory::buffer_of(fixed.data2), where);
  EXPECT_TRUE(node_ok(fixed.data2));
  EXPECT_EQ(text_of(at(fixed, 0)), "in a fixed block");
}

// A fixed block that outgrows its buffer gets an ordinary one, which compaction may move: it
// must not be taken for fixed, or the end of the cycle clears a mark bit at its old address,
// inside whatever moved there.
TEST_P(CollectorPaths, AGrownFixedBlockIsAnOrdinaryBufferThatMayMove) {
  const Cell dead = make_string(std::string(96, 'd'));
  Cell fixed = Cell{TYPE_BLOCK, 0, memory::alloc_fixed_series(1, 16, 0), 0};
  const CellRoot keep(fixed);
  append(fixed, make_string("one"));
  append(fixed, make_string("two"));  // outgrows the fixed buffer: the new one follows `dead`
  const addr_t grown = memory::buffer_of(fixed.data2);
  EXPECT_FALSE(memory::buffer(grown)->flags & series_flag::fixed);
  const std::string ones(200, '\xFF');  // every word has the mark bit's position set
  Cell after = make_string(ones);
  const CellRoot keep_after(after);
  ASSERT_GT(memory::buffer_of(after.data2), grown) << "the test needs this layout";
  ASSERT_GT(grown, memory::buffer_of(dead.data2)) << "the test needs this layout";
  collector::do_cycle();
  EXPECT_LT(memory::buffer_of(fixed.data2), grown) << "moved into the dead string's place";
  EXPECT_EQ(text_of(after), ones);
  EXPECT_EQ(text_of(at(fixed, 1)), "two");
}

u32 marker_node = 0;
void keep_marker_node() { collector::mark_node(&marker_node); }
int root_calls = 0;
void count_root() { ++root_calls; }

TEST_F(Collector, MarkerCallbacksAndModuleRootsKeepTheirSeries) {
  marker_node = make_string("kept by a marker").data2;
  collector::register_(keep_marker_node);
  collector::set_root(collector::Root::lexer_states, count_root);
  root_calls = 0;
  collector::do_cycle();
  EXPECT_EQ(root_calls, 1);
  EXPECT_TRUE(node_ok(marker_node));
  EXPECT_EQ(text_of(Cell{TYPE_STRING, 0, marker_node, 0}), "kept by a marker");

  collector::unregister(keep_marker_node);
  collector::set_root(collector::Root::lexer_states, nullptr);
  collector::do_cycle();
  EXPECT_EQ(root_calls, 1);
  EXPECT_TRUE(node_free(marker_node)) << "released once unregistered";
}

int dummy_calls = 0;
void dummy_marker() { ++dummy_calls; }

TEST_F(Collector, TheMarkerListHoldsAHundredCallbacks) {
  int registered = 0;
  try {
    for (; registered <= collector::kMaxMarkers; ++registered) collector::register_(dummy_marker);
    ADD_FAILURE() << "no error past the limit";
  } catch (const FiredError& e) {
    EXPECT_EQ(e.id, internal_error::no_memory);
  }
  EXPECT_LE(registered, collector::kMaxMarkers);
  collector::unregister(dummy_marker);
  collector::register_(dummy_marker);  // reuses the emptied slot
  dummy_calls = 0;
  collector::do_cycle();
  EXPECT_EQ(dummy_calls, registered);
  for (int i = 0; i < registered; ++i) collector::unregister(dummy_marker);
  collector::do_cycle();
  EXPECT_EQ(dummy_calls, registered);
}

std::vector<void*> released;
void record_release(void* object) { released.push_back(object); }

TEST_F(Collector, UnreachableHandlesAreReleasedThroughTheirClass) {
  const int klass = externals::register_type("test", record_release);
  int objects[3];
  Cell list = make_block(4);
  const CellRoot keep(list);
  for (int i = 0; i < 3; ++i) {
    const i32 slot = externals::store(&objects[i], klass);
    if (i != 1) append(list, Cell{TYPE_HANDLE, 0, 0, static_cast<u32>(slot)});
  }
  released.clear();
  collector::do_cycle();
  EXPECT_EQ(released, std::vector<void*>{&objects[1]});
  collector::do_cycle();
  EXPECT_EQ(released.size(), 1u) << "live handles are kept cycle after cycle";
}

// Each type marks the payload words its layout names, and nothing else.
TEST_P(CollectorPaths, CellsMarkTheNodesOfTheirLayout) {
  struct Case { u32 header; bool w1, w2, w3; } cases[] = {
      {TYPE_STRING, false, true, true},   {TYPE_TAG, false, true, true},
      {TYPE_SYMBOL, false, true, true},   {TYPE_BINARY, false, true, false},
      {TYPE_BITSET, false, true, false},  {TYPE_VECTOR, false, true, false},
      {TYPE_NATIVE, false, true, true},   {TYPE_ACTION, false, true, true},
      {TYPE_OP, false, true, true},       {TYPE_OP | (TYPE_FUNCTION << 16), true, true, true},
      {TYPE_OP | (TYPE_ROUTINE << 16), true, true, true},
      {TYPE_FUNCTION, true, true, true},  {TYPE_ROUTINE, true, true, true},
      {TYPE_OBJECT, true, false, true},   {TYPE_ERROR, true, false, true},
      {TYPE_PORT, true, false, true},     {TYPE_WORD, true, false, false},
      {TYPE_REFINEMENT, true, false, false}, {TYPE_PATH, false, true, false},
      {TYPE_HASH, false, true, true},     {TYPE_MAP, false, true, true},
      {TYPE_CONTEXT, true, true, false},  {TYPE_CONTEXT | 0x400000, true, false, false},
      {TYPE_IMAGE, false, true, false},   {TYPE_EVENT, false, false, false},
      {TYPE_EVENT | 0x1000, false, true, false}, {TYPE_INTEGER, false, false, false},
      {TYPE_PAIR, false, false, false},
  };
  for (const auto& c : cases) {
    SetUp();
    Cell cell{c.header, memory::alloc_cells(1), memory::alloc_cells(1), memory::alloc_cells(1)};
    const Cell nodes = cell;
    collector::mark_block(&cell, &cell + 1);
    SCOPED_TRACE(testing::Message() << "header " << std::hex << c.header);
    EXPECT_EQ(marked(nodes.data1), c.w1);
    EXPECT_EQ(marked(nodes.data2), c.w2);
    EXPECT_EQ(marked(nodes.data3), c.w3);
    for (const u32 n : {nodes.data1, nodes.data2, nodes.data3}) collector::unmark_node(n);
  }
}

std::vector<u32> hooked;
void hashtable_hook(u32* slot) {
  hooked.push_back(*slot);
  collector::mark_node(slot);
}

TEST_P(CollectorPaths, HashtablePayloadsGoThroughTheInstalledMarker) {
  Cell map{TYPE_MAP, 0, memory::alloc_cells(1), memory::alloc_bytes(44)};
  hooked.clear();
  collector::set_hashtable_marker(hashtable_hook);
  collector::mark_block(&map, &map + 1);
  collector::set_hashtable_marker(nullptr);
  EXPECT_EQ(hooked, std::vector<u32>{map.data3});
  EXPECT_TRUE(marked(map.data3));
}

// Resident memory stays bounded while gigabytes are allocated a little at a time. The bound is on
// what the churn adds: run in one process with the other tests, the frames earlier fixtures
// abandoned are resident already.
i64 resident_kb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      i64 kb = 0;
      status >> kb;
      return kb;
    }
  }
  return -1;
}

TEST_F(Collector, LargeChurnKeepsResidentMemoryBounded) {
  const i64 before = resident_kb();
  collector::state.active = true;
  Cell window = make_block(64);
  const CellRoot keep(window);
  for (int i = 0; i < 64; ++i) append(window, Cell{TYPE_NONE, 0, 0, 0});
  u64 allocated = 0;
  for (int i = 0; allocated < (u64{6} << 30); ++i) {
    const i32 size = i % 500 == 0 ? (3 << 20) : 1000 + (i * 7919) % 120000;
    const addr_t node = memory::alloc_bytes(size);
    const addr_t b = memory::buffer_of(node);
    memory::fill(memory::data_start(b), memory::data_end(b), static_cast<u8>(i));
    memory::buffer(b)->tail = memory::data_end(b);
    at(window, i % 64) = Cell{TYPE_BINARY, 0, node, static_cast<u32>(i)};
    allocated += static_cast<u64>(size);
  }
  collector::do_cycle();
  EXPECT_GT(collector::state.stats.cycles, 100u);
  for (int i = 0; i < 64; ++i) {
    const Cell c = at(window, i);
    ASSERT_TRUE(node_ok(c.data2));
    const SeriesBuffer* s = memory::series_of(c.data2);
    EXPECT_EQ(arena::at(s->offset)[0], static_cast<u8>(c.data3));
    EXPECT_EQ(arena::at(s->tail)[-1], static_cast<u8>(c.data3));
  }
  const i64 resident = resident_kb() - before;
  RecordProperty("resident_kb", std::to_string(resident));
  EXPECT_LT(resident, 512 * 1024);
}

}  // namespace
}  // namespace zel::test

// When small requests run a collection: a frame list holding only slivers of room (less than is
// worth making a frame current) collects once the frames made since the last collection reach
// what survived it, so garbage does not grow the heap for ever; a frame emptied by a collection
// is used again before a new one is made.
#include <gtest/gtest.h>

#include <string>

#include "heap_fixture.h"

namespace zel::test {
namespace {

using SeriesGrowth = Heap;

// Leaves a sliver of room (above the requests below, under kMinUsefulFree) in the first frame,
// which is then no longer the current one.
void leave_sliver_behind() {
  const addr_t first = memory::record.series_frame_head;
  while (memory::record.current_series_frame == first) make_string(std::string(3000, 's'));
  SeriesFrame* sf = memory::series_frame(first);
  sf->heap = sf->end - 30000;
}

TEST_F(SeriesGrowth, GarbageBesideSliversOfRoomIsCollectedAndTheHeapStaysBounded) {
  collector::state.stress = false;
  leave_sliver_behind();  // while the collector is off: a full frame list gets a new frame
  collector::state.active = true;
  for (int i = 0; i < 20000; ++i) make_string(std::string(3000, 'g'));  // 60 MB, all garbage
  EXPECT_GE(collector::state.stats.cycles, 3u);
  EXPECT_LE(series_frame_count(), 8) << "the heap no more than doubles between collections";
}

TEST_F(SeriesGrowth, LiveDataGrowsTheHeapWithCollectionsOnlyPerDoubling) {
  collector::state.stress = false;
  collector::state.active = true;
  Cell list = make_block(16);
  const CellRoot keep(list);
  for (int i = 0; i < 10000; ++i) append(list, make_string(std::string(3000, 'k')));  // 30 MB live
  EXPECT_GE(series_frame_count(), 15);
  EXPECT_LE(collector::state.stats.cycles, 12u) << "not one collection per frame";
  for (int i = 0; i < 10000; i += 997) {
    const SeriesBuffer* s = memory::series_of(at(list, i).data2);
    EXPECT_EQ(s->tail - s->offset, 3000u);
    EXPECT_EQ(arena::at(s->offset)[2999], 'k');
  }
}

}  // namespace
}  // namespace zel::test

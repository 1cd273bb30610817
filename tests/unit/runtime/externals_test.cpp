/*
 * Tests the registry of external objects. SetUp resets it and registers one class whose release
 * callback appends each released pointer to `released`. The tests store pointers under that class,
 * then use the probe accessors to check the slot table, the used and free lists and the releases
 * after store, mark, sweep and remove. A list's end is -1.
 */
#include "runtime/externals.h"
#include "runtime/externals_probe.h"

#include <gtest/gtest.h>

#include <vector>

namespace zel {
namespace {

// Every pointer handed to the release callback, in call order; SetUp clears it after init, so each
// test sees only its own releases.
std::vector<void*> released;
void record_release(void* object) { released.push_back(object); }

class Externals : public ::testing::Test {
 protected:
  void SetUp() override {
    externals::init();
    released.clear();
    // After init the class table is empty, so this first registration gets number 1.
    klass = externals::register_type("test", record_release);
  }
  int klass = 0;
};

TEST_F(Externals, ClassesAreNumberedFromOneUpToTwenty) {
  EXPECT_EQ(klass, 1);
  EXPECT_STREQ(externals::probe::class_name(1), "test");
  // Numbers 2 through kMaxClasses are given out in order, and one more registration fails with 0.
  for (int i = 2; i <= externals::kMaxClasses; ++i) EXPECT_EQ(externals::register_type("more", nullptr), i);
  EXPECT_EQ(externals::register_type("one too many", nullptr), 0);
}

TEST_F(Externals, TheLastFreeSlotDoublesTheTable) {
  int object;
  // Trace: the first table holds 1000 slots and stores 0 to 998 take them in order. Taking slot
  // 999, the last free one, doubles the table to 2000, so the free list then starts at 1000. The
  // next store takes slot 1000 and puts it at the head of the used list.
  for (int i = 0; i < 999; ++i) EXPECT_EQ(externals::store(&object, klass), i);
  EXPECT_EQ(externals::probe::slot_count(), 1000);
  EXPECT_EQ(externals::store(&object, klass), 999);
  EXPECT_EQ(externals::probe::slot_count(), 2000);
  EXPECT_EQ(externals::probe::free_head(), 1000);
  EXPECT_EQ(externals::store(&object, klass), 1000);
  EXPECT_EQ(externals::probe::used_head(), 1000);
}

TEST_F(Externals, SweepReleasesUnmarkedSlotsAndKeepsMarkedOnes) {
  int objects[3];
  const i32 a = externals::store(&objects[0], klass);
  const i32 b = externals::store(&objects[1], klass);
  const i32 c = externals::store(&objects[2], klass);
  EXPECT_TRUE(externals::mark(b, nullptr));
  EXPECT_FALSE(externals::mark(b, nullptr)) << "second mark of the same cycle";
  externals::sweep();
  // The sweep walks the used list from the newest store, so c is released before a. Each freed
  // slot is pushed on the free list, which leaves a in front of c.
  EXPECT_EQ(released, (std::vector<void*>{&objects[2], &objects[0]}));
  EXPECT_EQ(externals::probe::used_head(), b);
  // The mark is kept in the class word, so the word equals the class again only once the sweep has
  // reset it.
  EXPECT_EQ(externals::slot(b).class_word, static_cast<u32>(klass)) << "mark cleared";
  EXPECT_EQ(externals::slot(b).next, -1);
  EXPECT_EQ(externals::probe::free_head(), a) << "most recently freed first";
  EXPECT_EQ(externals::slot(a).next, c);
  EXPECT_EQ(externals::slot(c).class_word, externals::kFree);
  EXPECT_TRUE(externals::mark(b, nullptr)) << "marks start afresh each cycle";
}

TEST_F(Externals, MarkStoresTheOwnersNewAddress) {
  int old_place, new_place;
  const i32 s = externals::store(&old_place, klass);
  // A non-null pointer given to mark replaces the stored object, so the release receives
  // new_place.
  externals::mark(s, &new_place);
  externals::remove(s, true);
  EXPECT_EQ(released, std::vector<void*>{&new_place});
}

TEST_F(Externals, RemoveFreesTheSlotWithOrWithoutRelease) {
  int objects[3];
  const i32 a = externals::store(&objects[0], klass);
  const i32 b = externals::store(&objects[1], klass);
  const i32 c = externals::store(&objects[2], klass);
  externals::remove(b, false);
  EXPECT_TRUE(released.empty());
  // Each store links its slot in front of the previous one, so c pointed at b; removing b relinks
  // c straight to a.
  EXPECT_EQ(externals::slot(c).next, a) << "bridged over the removed slot";
  EXPECT_EQ(externals::store(&objects[1], klass), b) << "the freed slot is reused first";
  externals::remove(a, true);
  EXPECT_EQ(released, std::vector<void*>{&objects[0]});
  // Slots not in use are left alone.
  externals::remove(a, true);
  // Negative and past-the-table indexes are ignored like an already freed slot, and mark of a
  // freed slot answers false.
  externals::remove(-1, true);
  externals::remove(5000, true);
  EXPECT_EQ(released.size(), 1u);
  EXPECT_FALSE(externals::mark(a, nullptr));
}

TEST_F(Externals, SlotsWithoutAReleasingClassAreFreedQuietly) {
  int object;
  const int silent = externals::register_type("silent", nullptr);
  externals::store(&object, silent);
  // Class 0 is no registered class. Like a class registered with a null callback, its slots are
  // freed by the sweep without any release call, and the used list ends empty.
  externals::store(&object, 0);
  externals::sweep();
  EXPECT_TRUE(released.empty());
  EXPECT_EQ(externals::probe::used_head(), -1);
}

}  // namespace
}  // namespace zel

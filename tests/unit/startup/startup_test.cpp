// Start-up as `zel` runs it, below what a script sees: the cache folder's mode, the symbol table's
// first names, the collector's switch, and cleanup giving back every frame and heap block.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "runtime/memory.h"
#include "runtime/symbols.h"
#include "runtime/tracked_heap.h"
#include "startup/runtime_init.h"
#include "tests/unit/booted_fixture.h"

namespace zel::test {
namespace {

using Startup = Booted;

// The values of `system` as start-up sets them are in the script tables (boot/system-object);
// what a script cannot see stays here.
TEST_F(Startup, CacheFolderIsPrivate) {
  struct stat st{};
  ASSERT_EQ(stat((home_ + "/.zel").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Startup, DatatypeNamesAreTheFirstSymbolsAndTheCollectorIsOn) {
  i32 length = 0;
  EXPECT_STREQ(symbol_table::name(1, &length), "datatype!");
  EXPECT_TRUE(collector::state.active);
}

// After cleanup the runtime holds nothing: no frame of the memory manager (fixed buffers such
// as the stacks included) and no tracked heap block. It ends the runtime, so it runs in a child.
TEST_F(Startup, CleanupGivesBackEveryFrameAndHeapBlock) {
  ASSERT_NE(memory::record.fixed_frame_head, 0u);
  ASSERT_NE(runtime::tracked_list().first, nullptr);
  ::testing::FLAGS_gtest_death_test_style = "fast";
  EXPECT_EXIT(
      {
        runtime::cleanup();
        const MemoryRecord& r = memory::record;
        const bool empty = r.total == 0 && r.node_frame_head == 0 && r.series_frame_head == 0 &&
                           r.big_frame_head == 0 && r.fixed_frame_head == 0 &&
                           runtime::tracked_list().first == nullptr;
        std::_Exit(empty ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zel::test

// The boot payload against the boot sources' text: zel (booting from the payload the build
// wrote) and zel_text_boot (lexing the sources at start-up) build the same system object and
// the same global words. And a payload that is not Zelbin ends the process with status 1.
#include <gtest/gtest.h>

#include <string>

#include "../booted_fixture.h"
#include "../zel_process.h"
#include "datatypes/context.h"
#include "services/zelbin_boot.h"

namespace zel {
namespace {

TEST(BootPayload, BuildsTheSameSystemAsTheSourceText) {
  const std::string script = std::string(ZEL_SOURCE_DIR) + "/tests/data/zelbin/dump-system.zel";
  const test::TempFolder home;  // one folder for both: it is the current directory and HOME
  const test::Outcome payload = test::run_zel({script}, home.path());
  const test::Outcome text = test::run_program(ZEL_TEXT_BOOT, {script}, home.path());
  ASSERT_EQ(payload.status, 0) << payload.output;
  ASSERT_EQ(text.status, 0) << text.output;
  EXPECT_NE(payload.output.find("system/words/append action! "), std::string::npos);
  EXPECT_NE(payload.output.find("system/codecs/zelbin object!"), std::string::npos);
  EXPECT_GT(payload.output.size(), 100000u);
  EXPECT_TRUE(payload.output == text.output) << "the two dumps differ";
}

using BootLoad = test::Booted;

TEST_F(BootLoad, RootsAreReachedByIndex) {
  // One context! root (an object owning a context of one word, `field`, valued 5).
  const Bytes payload = {'Z', 'E', 'L', 'B', 'I', 'N', 1, 5, 1, 5, 1, 6, 0, 0, 0, 0,
                         'f', 'i', 'e', 'l', 'd', 0, 0x0E, 0x12, 0x01, 0x00, 0x85};
  ASSERT_EQ(zelbin::boot_load(payload), 1);
  EXPECT_EQ(type_of(zelbin::boot_root(0)), TYPE_OBJECT);
  EXPECT_EQ(zelbin::boot_root_node(0), zelbin::boot_root(0)->data1);
  EXPECT_EQ(context::word_count(zelbin::boot_root_node(0)), 1);
}

TEST_F(BootLoad, APayloadThatIsNotZelbinEndsWithStatusOne) {
  const Bytes not_zelbin = {'N', 'O', 'T', 'Z', 'E', 'L', 2, 5, 1, 0};
  EXPECT_EXIT(zelbin::boot_load(not_zelbin), ::testing::ExitedWithCode(1), "");
  const Bytes corrupt = {'Z', 'E', 'L', 'B', 'I', 'N', 1, 7, 9, 9, 9, 9};
  EXPECT_EXIT(zelbin::boot_load(corrupt), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace zel

// Environment variables and the current directory.
#include "platform/environment.h"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/current_dir.h"
#include "runtime/tracked_heap.h"

namespace zel {
namespace {

// set_env with a nullptr value removes the variable. get_env copies into the caller's buffer and
// returns the value's length. When the buffer is too small, it returns the size needed instead.
TEST(Environment, SetGetAndRemove) {
  char buffer[8] = {};
  ASSERT_TRUE(platform::set_env("ZEL_TEST_VARIABLE", "value"));
  EXPECT_EQ(platform::get_env("ZEL_TEST_VARIABLE", buffer, sizeof buffer), 5u);
  EXPECT_STREQ(buffer, "value");
  ASSERT_TRUE(platform::set_env("ZEL_TEST_VARIABLE", "longer value"));
  // "longer value" has 12 characters, so the 8-byte buffer cannot hold it. The 13 returned is
  // those 12 characters plus the terminator.
  EXPECT_EQ(platform::get_env("ZEL_TEST_VARIABLE", buffer, sizeof buffer), 13u) << "size needed";
  ASSERT_TRUE(platform::set_env("ZEL_TEST_VARIABLE", nullptr));
  EXPECT_EQ(platform::get_env("ZEL_TEST_VARIABLE", buffer, sizeof buffer), 0u);
  // A name containing '=' or an empty name is refused.
  EXPECT_FALSE(platform::set_env("A=B", "x"));
  EXPECT_FALSE(platform::set_env("", "x"));
}

TEST(CurrentDir, ChangeAndRead) {
  std::size_t length = 0;
  char* start = platform::get_current_dir(length);
  ASSERT_NE(start, nullptr);
  // The returned string ends exactly at the reported length, with no earlier terminator.
  EXPECT_EQ(std::string(start), std::string(start, length));

  char temp[] = "/tmp/zel-cwd-XXXXXX";
  ASSERT_NE(mkdtemp(temp), nullptr);
  char resolved[PATH_MAX];
  // The directory read back is compared with realpath's form of the temporary path rather than the
  // mkdtemp text.
  ASSERT_NE(realpath(temp, resolved), nullptr);
  ASSERT_TRUE(platform::set_current_dir(temp));
  char* now = platform::get_current_dir(length);
  ASSERT_NE(now, nullptr);
  EXPECT_STREQ(now, resolved);
  EXPECT_FALSE(platform::set_current_dir("/nonexistent/zel"));
  // The original directory is restored before the temporary one is removed. Both strings from
  // get_current_dir belong to the caller and are freed with runtime::free.
  ASSERT_TRUE(platform::set_current_dir(start));
  rmdir(temp);
  runtime::free(now);
  runtime::free(start);
}

}  // namespace
}  // namespace zel

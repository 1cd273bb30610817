// Optional host libraries loaded on first use: opening by soname, binding entry points, and the
// digest and image libraries the product loads that way, all present on a build machine.
#include <gtest/gtest.h>

#include "platform/crypto_library.h"
#include "platform/imaging/image_libraries.h"
#include "platform/shared_library.h"

namespace zel::platform {
namespace {

constexpr const char* kMissing = "libzel-no-such-library.so.0";

TEST(SharedLibrary, OpensTheFirstSonameThatLoads) {
  EXPECT_EQ(open_library({kMissing}), nullptr);
  EXPECT_EQ(open_library({}), nullptr);
  EXPECT_NE(open_library({kMissing, "libc.so.6"}), nullptr);
}

TEST(SharedLibrary, BindsPresentEntriesAndRefusesMissingOnes) {
  void* libc = open_library({"libc.so.6"});
  ASSERT_NE(libc, nullptr);
  std::size_t (*length)(const char*) = nullptr;
  ASSERT_TRUE(bind_entry(libc, "strlen", length));
  EXPECT_EQ(length("four"), 4u);
  EXPECT_FALSE(bind_entry(libc, "zel_no_such_entry", length));
  EXPECT_EQ(length, nullptr);
}

// Every entry point of every library binds: a misspelt or removed name would make its format
// (or the digests) unavailable rather than fail the build.
TEST(SharedLibrary, ProductLibrariesLoadWithEveryEntryPoint) {
  EXPECT_NE(crypto_library(), nullptr);
  EXPECT_NE(imaging::png_library(), nullptr);
  EXPECT_NE(imaging::jpeg_library(), nullptr);
  EXPECT_NE(imaging::gif_library(), nullptr);
  EXPECT_NE(imaging::tiff_library(), nullptr);
  EXPECT_EQ(crypto_library(), crypto_library());
}

}  // namespace
}  // namespace zel::platform

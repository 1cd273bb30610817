// Optional host libraries loaded on first use: opening by soname (but refused ones), binding entry
// points, the lazy loader, and the digest and image libraries the product loads that way, all
// present on a build machine.
#include <gtest/gtest.h>

#include <stdlib.h>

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

// ZEL_REFUSED_LIBRARIES names whole sonames: a refused one is passed over, another loads.
TEST(SharedLibrary, RefusedSonamesDoNotOpen) {
  setenv("ZEL_REFUSED_LIBRARIES", "libzel-other.so.1:libc.so.6:libm.so", 1);
  EXPECT_EQ(open_library({"libc.so.6"}), nullptr);
  EXPECT_NE(open_library({"libc.so.6", "libm.so.6"}), nullptr);
  setenv("ZEL_REFUSED_LIBRARIES", "", 1);
  EXPECT_NE(open_library({"libc.so.6"}), nullptr);
  unsetenv("ZEL_REFUSED_LIBRARIES");
  EXPECT_NE(open_library({"libc.so.6"}), nullptr);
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

// A library for LazyLibrary: one entry point, and the number of binds tried.
struct Strlen {
  std::size_t (*length)(const char*);
};
int binds_tried = 0;
int binds_refused = 0;  // the first this many binds are refused

bool bind_strlen(void* handle, Strlen& lib) {
  ++binds_tried;
  return bind_entry(handle, "strlen", lib.length) && binds_tried > binds_refused;
}

struct LazyCase {
  std::initializer_list<const char*> sonames;
  int refused;
  bool loads;
  int binds;  // binds tried over both calls
};

// The outcome of the first call is kept, library or none: the second call tries nothing.
TEST(SharedLibrary, LazyLibraryLoadsOnceAndRemembersTheOutcome) {
  const LazyCase cases[] = {
      {{"libc.so.6"}, 0, true, 1},
      {{kMissing, "libc.so.6"}, 0, true, 1},
      {{kMissing}, 0, false, 0},
      {{"libc.so.6"}, 1, false, 1},              // refused by its bind
      {{"libm.so.6", "libc.so.6"}, 1, true, 2},  // the next soname after a refused one
  };
  for (const LazyCase& c : cases) {
    binds_tried = 0;
    binds_refused = c.refused;
    LazyLibrary<Strlen> library;
    const Strlen* first = library.get(c.sonames, bind_strlen);
    EXPECT_EQ(first != nullptr, c.loads) << *c.sonames.begin();
    EXPECT_EQ(library.get(c.sonames, bind_strlen), first);
    EXPECT_EQ(binds_tried, c.binds) << *c.sonames.begin();
    if (first != nullptr) {
      EXPECT_EQ(first->length("four"), 4u);
    }
  }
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

// Catching by level: a catch sees every code up to its level and passes the others on.
#include "runtime/throw.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(Throw, CatchLevelDecidesWhoCatches) {
  constexpr u32 kMemoryLevel = 0x7FFFFFF8;
  struct Case {
    u32 code;
    u32 inner;  // what the inner catch (memory level) answers
    u32 outer;  // what the outer catch (every code) answers
  };
  const Case cases[] = {
      {0x7FFFFFF7, 0x7FFFFFF7, 0},
      {0x7FFFFFF8, 0x7FFFFFF8, 0},
      {0x7FFFFFF9, 0, 0x7FFFFFF9},
      {0x7FFFFFFF, 0, 0x7FFFFFFF},
      {runtime::kQuietExit, runtime::kQuietExit, 0},
  };
  for (const Case& c : cases) {
    u32 inner = 0;
    const u32 outer = runtime::catch_(0xFFFFFFFF, [&] {
      inner = runtime::catch_(kMemoryLevel, [&] { runtime::throw_(c.code); });
    });
    EXPECT_EQ(inner, c.inner) << std::hex << c.code;
    EXPECT_EQ(outer, c.outer) << std::hex << c.code;
    EXPECT_EQ(runtime::process.thrown_code, c.code);
  }
}

TEST(Throw, UnhandledCodeIsPassedOn) {
  const u32 outer = runtime::catch_(0xFFFFFFFF, [] {
    const u32 caught = runtime::catch_(0x7FFFFFFD, [] { runtime::throw_(0x7FFFFFFE); });
    if (caught == 0x7FFFFFFE) runtime::throw_unwind();  // not this catch's code
  });
  EXPECT_EQ(outer, 0x7FFFFFFEu);
  EXPECT_EQ(runtime::catch_(0x10, [] {}), 0u) << "a body that ends normally";
}

}  // namespace
}  // namespace zel

#include "runtime/well_known_words.h"
#include "runtime/symbols_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "hashing_fixture.h"

namespace zel {
namespace {

using testing_hash::Hashing;

std::string name_of(i32 id) {
  i32 length = 0;
  const char* text = symbol_table::name(id, &length);
  return std::string(text, static_cast<size_t>(length));
}

TEST_F(Hashing, WellKnownSymbolsFollowTheDatatypeNamesInTheirFixedOrder) {
  const i32 before = symbol_table::make("block!", 6);  // stands for the datatype names
  words::build();
  EXPECT_EQ(symbol_table::probe::count(), before + 112);  // code is listed twice, made once
  EXPECT_EQ(words::symbol(words::Symbol::spec), before + 1);
  EXPECT_EQ(words::symbol(words::Symbol::no_trace), before + 112);
  EXPECT_EQ(name_of(words::symbol(words::Symbol::any_type_type)), "any-type!");
  EXPECT_EQ(name_of(words::symbol(words::Symbol::bar)), "|");
  EXPECT_EQ(name_of(words::symbol(words::Symbol::macos)), "macOS");
  EXPECT_EQ(words::symbol(words::Symbol::code), symbol_table::make("code", 4));
  // Ids follow the list: the entry after the second code is the next new symbol.
  EXPECT_EQ(words::symbol(words::Symbol::amount), words::symbol(words::Symbol::timezone) + 1);
  // Later spellings of these names are aliases of them.
  EXPECT_EQ(symbol_table::resolve(symbol_table::make("LINUX", 5)), words::symbol(words::Symbol::linux_));
}

}  // namespace
}  // namespace zel

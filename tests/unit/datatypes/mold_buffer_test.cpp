// The mold buffer: once a result needed a large buffer, molds write into that kept buffer, yet
// each result is a string of its own with the unit its content needs; a mold while the buffer is
// held writes into a new string.
#include "datatypes/mold_buffer.h"

#include "value_fixture.h"

namespace zel::test {
namespace {

using MoldBufferTest = Values;

Cell* molded(const Cell& value) {
  const Cell r = call({value}, [] { actions::mold_star(-1, -1, -1, -1); });
  return stack::push(&r);
}

TEST_F(MoldBufferTest, EachResultIsAStringOfItsOwn) {
  Cell* wide = molded(*str("\xCE\xA9"));
  Cell* narrow = molded(*str("abc"));
  Cell* last = molded(*str("xyz"));
  EXPECT_EQ(text(*wide), "\"\xCE\xA9\"");
  EXPECT_EQ(unit_of(*wide), 2u);
  EXPECT_EQ(text(*narrow), "\"abc\"");
  EXPECT_EQ(unit_of(*narrow), 1u);
  EXPECT_EQ(text(*last), "\"xyz\"");
  EXPECT_NE(wide->data2, narrow->data2);
  EXPECT_NE(narrow->data2, last->data2);
}

TEST_F(MoldBufferTest, AHeldBufferIsNotShared) {
  Cell* outer = stack::alloc_slot();
  Cell* inner = stack::alloc_slot();
  mold_buffer::Lease a(outer);
  {
    mold_buffer::Lease b(inner);
    EXPECT_NE(outer->data2, inner->data2);
    string::concatenate_literal(inner, "inner text");
    b.finish(inner, 5);
  }
  string::concatenate_literal(outer, "outer");
  a.finish(outer, 0);
  EXPECT_EQ(text(*inner), "inner");
  EXPECT_EQ(text(*outer), "outer");
}

TEST_F(MoldBufferTest, OnlyALargeResultLeavesItsBufferKept) {
  const auto next_buffer_size = [] {
    Cell* out = stack::alloc_slot();
    const mold_buffer::Lease lease(out);
    return memory::series_of(out->data2)->size;
  };
  molded(*str("small"));
  EXPECT_LT(next_buffer_size(), mold_buffer::kAdoptBytes);
  Cell* large = molded(*str(std::string(mold_buffer::kAdoptBytes, 'a')));
  EXPECT_EQ(string::length_from_head(large), mold_buffer::kAdoptBytes + 2);
  EXPECT_GE(next_buffer_size(), mold_buffer::kAdoptBytes);
  molded(*str(std::string(mold_buffer::kKeptBytes, 'a')));
  EXPECT_LE(next_buffer_size(), mold_buffer::kKeptBytes);
}

}  // namespace
}  // namespace zel::test

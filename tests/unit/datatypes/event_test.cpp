// Backend events: what their fields read during a delivery and after it, and the generational
// ids behind them.
#include "datatypes/event.h"

#include "datatypes/float.h"
#include "runtime/generational_table.h"
#include "word_fixture.h"

namespace zel::test {
namespace {

class Events : public Words {
 protected:
  // Field `field` of a backend event of `type` with `flags` over `record`.
  Cell field(i32 type, u32 record, u32 flags, i32 field) {
    const Cell e{TYPE_EVENT, static_cast<u32>(type), record, flags};
    return *event::push_field(&e, field);
  }
  std::string word_name(const Cell& w) {
    i32 length = 0;
    const char* text = symbol_table::name(static_cast<i32>(w.data2), &length);
    return std::string(text, static_cast<std::size_t>(length));
  }
};

constexpr i32 kKey = 13, kDown = 1, kFace = 2, kOffset = 4, kKeyField = 5, kPicked = 6;

TEST_F(Events, KeysReadAsCharsOrSpecialKeyWords) {
  struct Case {
    i32 value;
    u32 flags;
    u32 type;
    const char* name;  // the key word, or null for a char or none
  };
  const Case cases[] = {{-21, 1, TYPE_WORD, "down"}, {-42, 1, TYPE_WORD, "F12"},
                        {'q', 0, TYPE_CHAR, nullptr}, {-30, 1, TYPE_NONE, nullptr},
                        {-99, 1, TYPE_NONE, nullptr}, {5, 1, TYPE_NONE, nullptr}};
  for (const Case& c : cases) {
    event::Delivery d;
    d.value = c.value;
    const u32 id = event::begin_delivery(d);
    const Cell key = field(kKey, id, c.flags, kKeyField);
    EXPECT_EQ(type_of(&key), c.type) << c.value;
    if (c.name) {
      EXPECT_EQ(word_name(key), c.name);
    } else if (c.type == TYPE_CHAR) {
      EXPECT_EQ(key.data2, static_cast<u32>('q'));
    }
    event::end_delivery(id);
  }
}

TEST_F(Events, OffsetTruncatesAndPickedFollowsTheType) {
  event::Delivery d;
  d.x = 3.7f;
  d.y = -0.5f;
  d.value = 4;
  d.delta = -1.0f;
  const u32 id = event::begin_delivery(d);
  const Cell offset = field(kDown, id, 0, kOffset);
  EXPECT_EQ(type_of(&offset), TYPE_PAIR);
  EXPECT_EQ(static_cast<i32>(offset.data2), 3);
  EXPECT_EQ(static_cast<i32>(offset.data3), 0);
  const Cell wheel = field(event::kWheel, id, 0, kPicked);
  EXPECT_EQ(type_of(&wheel), TYPE_FLOAT);
  EXPECT_EQ(float_::get(&wheel), -1.0);
  const Cell down = field(kDown, id, 0, kPicked);
  EXPECT_EQ(type_of(&down), TYPE_INTEGER);
  EXPECT_EQ(static_cast<i32>(down.data2), 4);
  event::end_delivery(id);
}

TEST_F(Events, AnEventKeptPastItsDeliveryReadsTheDefaults) {
  event::Delivery d;
  d.face = integer(1);  // any cell stands for the face here
  d.x = 5;
  d.value = 'x';
  const u32 id = event::begin_delivery(d);
  EXPECT_EQ(type_of(&(const Cell&)field(kKey, id, 0, kFace)), TYPE_INTEGER);
  event::end_delivery(id);
  // The slot is reused by the next delivery: the old id still finds nothing.
  const u32 next = event::begin_delivery(d);
  EXPECT_NE(next, id);
  const Cell face = field(kKey, id, 0, kFace);
  const Cell offset = field(kKey, id, 0, kOffset);
  const Cell key = field(kKey, id, 0, kKeyField);
  const Cell picked = field(kKey, id, 0, kPicked);
  EXPECT_EQ(type_of(&face), TYPE_NONE);
  EXPECT_EQ(offset.data2 | offset.data3, 0u);
  EXPECT_EQ(type_of(&key), TYPE_NONE);
  EXPECT_EQ(type_of(&picked), TYPE_INTEGER);
  EXPECT_EQ(picked.data2, 0u);
  event::end_delivery(next);
}

TEST(GenerationalTable, IdsOfRemovedRecordsFindNothing) {
  GenerationalTable<int> table;
  const u32 a = table.add(1);
  EXPECT_NE(a, 0u);
  ASSERT_NE(table.find(a), nullptr);
  EXPECT_EQ(*table.find(a), 1);
  table.remove(a);
  EXPECT_EQ(table.find(a), nullptr);
  const u32 b = table.add(2);
  EXPECT_EQ(b & GenerationalTable<int>::kSlotMask, a & GenerationalTable<int>::kSlotMask);
  EXPECT_EQ(table.find(a), nullptr);
  EXPECT_EQ(*table.find(b), 2);
  table.remove(a);  // a stale id removes nothing
  EXPECT_NE(table.find(b), nullptr);
  EXPECT_EQ(table.find(12345), nullptr);
}

}  // namespace
}  // namespace zel::test

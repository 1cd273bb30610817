// map!: building from blocks, key normalisation, removal and revival, iteration order, molding,
// copying and comparison.
#include "datatypes/map.h"

#include <string>
#include <vector>

#include "datatypes/action_entries.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

class MapTest : public Values {
 protected:
  // Pushes the map! datatype and the spec and answers the cell that make returns.
  static Cell* make(Cell spec) {
    Cell* proto = stack::push(&constants_map);
    return actions::make(proto, stack::push(&spec));
  }
  static Cell* ints(std::initializer_list<i32> values) {
    Cell* b = block::push_only_star(static_cast<i32>(values.size()));
    for (const i32 v : values) {
      const Cell c = integer(v);
      block::append_cell(b, &c);
    }
    return make(*b);
  }
  // Reads the map pair by pair, with data1 stepping by 2 from 0, and gives each pair as key=value
  // in the map's order.
  static std::vector<std::string> order(Cell map) {
    std::vector<std::string> keys;
    Cell* m = stack::push(&map);
    Cell key;
    Cell value;
    for (m->data1 = 0; map::next_pair(m, &key, &value); m->data1 += 2) {
      keys.push_back(mold(key) + "=" + mold(value));
    }
    return keys;
  }
  static void put(Cell* map, Cell key, Cell value) {
    actions::put(map, stack::push(&key), stack::push(&value), false);
  }
  static void remove(Cell* map, Cell key) { actions::remove(map, nullptr, stack::push(&key)); }
  static inline Cell constants_map = Cell{TYPE_DATATYPE, TYPE_MAP, 0, 0};
};

TEST_F(MapTest, LaterDuplicateKeepsTheFirstPosition) {
  // The later 1 overwrites the value but keeps the first position: [1 10 2 20 1 30] gives 1 30
  // then 2 20, length 2.
  Cell* m = ints({1, 10, 2, 20, 1, 30});
  EXPECT_EQ(actions::length_q(m), 2);
  EXPECT_EQ(mold(*m), "#[\n    1 30\n    2 20\n]");
  EXPECT_EQ(mold(*m, false, false, true), "#[1 30 2 20]");
  // Molded with only set, or formed, the pairs appear one per line with no brackets.
  EXPECT_EQ(mold(*m, true), "1 30\n2 20");
  EXPECT_EQ(form(*m), "1 30\n2 20");
}

TEST_F(MapTest, RemovedKeyRevivesAtItsOldPlace) {
  Cell* m = ints({1, 10, 2, 20, 3, 30});
  // After 2 is removed, length, iteration and molding all skip it, and select answers none.
  remove(m, integer(2));
  EXPECT_EQ(actions::length_q(m), 2);
  EXPECT_EQ(order(*m), (std::vector<std::string>{"1=10", "3=30"}));
  EXPECT_EQ(mold(*m, false, false, true), "#[1 10 3 30]");
  Cell two = integer(2);
  EXPECT_EQ(type_of(actions::select(m, &two, FindArgs{})), TYPE_NONE);
  // Putting 2 again brings it back between 1 and 3, not at the end.
  put(m, integer(2), integer(22));
  EXPECT_EQ(actions::length_q(m), 3);
  EXPECT_EQ(order(*m), (std::vector<std::string>{"1=10", "2=22", "3=30"}));
  // A none value is stored as a value, so the length grows to 4 and 4 is not removed.
  put(m, integer(4), none());
  EXPECT_EQ(actions::length_q(m), 4);
  EXPECT_EQ(order(*m).back(), "4=none");
}

TEST_F(MapTest, ClearStartsAgainAtTheBeginning) {
  Cell* m = ints({1, 10, 2, 20});
  // After clear, the first new key comes first in the order, and find on it answers a character.
  actions::clear(m);
  EXPECT_EQ(actions::length_q(m), 0);
  EXPECT_EQ(mold(*m), "#[]");
  put(m, character('x'), integer(5));
  EXPECT_EQ(actions::length_q(m), 1);
  EXPECT_EQ(order(*m), (std::vector<std::string>{"#\"x\"=5"}));
  Cell x = character('x');
  const Cell* found = actions::find(m, &x, FindArgs{});
  EXPECT_EQ(type_of(found), TYPE_CHAR);
}

TEST_F(MapTest, MakeAndToRules) {
  EXPECT_EQ(mold(*make(integer(0))), "#[]");
  // A negative size raises out_of_range, and to map! from an integer raises bad_to_arg.
  EXPECT_TRUE(raises([] { make(integer(-1)); }, ErrorCategory::script, script_error::out_of_range));
  EXPECT_TRUE(raises(
      [] {
        Cell three = integer(3);
        actions::to(stack::push(&constants_map), stack::push(&three));
      },
      ErrorCategory::script, script_error::bad_to_arg));
  // An odd number of values raises invalid_arg.
  EXPECT_TRUE(raises([] { ints({1, 2, 3}); }, ErrorCategory::script, script_error::invalid_arg));
  EXPECT_TRUE(raises(
      [] {
        // A block as key raises invalid_path, and so does putting a none key.
        make(*blk({*blk({}), integer(1)}));
      },
      ErrorCategory::script, script_error::invalid_path));
  Cell* m = ints({1, 2});
  EXPECT_TRUE(raises([&] { put(m, none(), integer(1)); }, ErrorCategory::script,
                     script_error::invalid_path));
}

TEST_F(MapTest, KeysAreNormalisedCopies) {
  Cell* source = str("key");
  Cell* m = make(*blk({*source, integer(1)}));
  // Changing the source string after make leaves the stored key as key.
  string::append_char_to(source, '!');
  Cell words = *m;
  actions::reflect(&words, symbol_table::make("words", 5));
  ASSERT_EQ(block::length_from_head(&words), 1);
  EXPECT_EQ(text(*block::head_cell(&words)), "key");

  Cell w = word("alpha", TYPE_LIT_WORD);
  // A lit-word key is stored as a set-word.
  map::normalise_key(&w, nullptr);
  EXPECT_EQ(type_of(&w), TYPE_SET_WORD);
  EXPECT_TRUE(map::valid_key_type_q(TYPE_ISSUE));
  EXPECT_FALSE(map::valid_key_type_q(TYPE_BLOCK));
}

TEST_F(MapTest, ReflectBodyMarksNewLines) {
  Cell* m = ints({1, 10, 2, 20});
  // values and body skip the removed pair, and body puts the remaining pair on its own line.
  remove(m, integer(1));
  Cell values = *m;
  actions::reflect(&values, symbol_table::make("values", 6));
  EXPECT_EQ(mold(values), "[20]");
  Cell body = *m;
  actions::reflect(&body, symbol_table::make("body", 4));
  EXPECT_EQ(mold(body), "[\n    2 20\n]");
  Cell other = *m;
  // Reflecting spec on a map raises not_done.
  EXPECT_TRUE(raises([&] { actions::reflect(&other, symbol_table::make("spec", 4)); },
                     ErrorCategory::internal, internal_error::not_done));
}

TEST_F(MapTest, CopyIsIndependentAndEqual) {
  Cell* m = ints({1, 10, 2, 20});
  Cell* c = stack::alloc_slot();
  actions::copy(m, c, nullptr, false, nullptr);
  // The copy compares equal, answering 0. After a put on the copy it answers 1, and the original
  // neither grows nor gains key 3.
  EXPECT_EQ(map::compare(m, c, actions::EQUAL), 0);
  put(c, integer(3), integer(30));
  EXPECT_EQ(actions::length_q(m), 2);
  EXPECT_EQ(actions::length_q(c), 3);
  EXPECT_EQ(map::compare(m, c, actions::EQUAL), 1);
  Cell three = integer(3);
  EXPECT_EQ(type_of(actions::select(m, &three, FindArgs{})), TYPE_NONE);
}

TEST_F(MapTest, EqualityIgnoresOrder) {
  Cell* a = ints({1, 10, 2, 20});
  Cell* b = ints({2, 20, 1, 10});
  Cell* c = ints({2, 21, 1, 10});
  // Equality ignores pair order, under both EQUAL and STRICT_EQUAL. A changed value answers 1.
  EXPECT_EQ(map::compare(a, b, actions::EQUAL), 0);
  EXPECT_EQ(map::compare(a, b, actions::STRICT_EQUAL), 0);
  EXPECT_EQ(map::compare(a, c, actions::EQUAL), 1);
  // SAME answers -1 for two distinct maps, and comparing with a block answers -2.
  EXPECT_EQ(map::compare(a, b, actions::SAME), -1);
  Cell* block = blk({integer(1)});
  EXPECT_EQ(map::compare(a, block, actions::EQUAL), -2);
}

TEST_F(MapTest, ExtendAddsAndUpdates) {
  Cell* m = ints({1, 10});
  // extend updates the value of key 1 in place and appends key 5.
  map::extend(m, blk({integer(1), integer(11), integer(5), integer(50)}), false);
  EXPECT_EQ(order(*m), (std::vector<std::string>{"1=11", "5=50"}));
  // An odd-length block raises invalid_arg.
  EXPECT_TRUE(raises([&] { map::extend(m, blk({integer(1)}), false); }, ErrorCategory::script,
                     script_error::invalid_arg));
}

}  // namespace
}  // namespace zel::test

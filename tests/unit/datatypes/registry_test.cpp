// The registry: inheritance of action entries, the checks of a registration, datatype! texts
// and comparisons.
#include "datatypes/block_mold.h"
#include "datatypes/paths.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using RegistryTest = Values;

// A child type's row takes the parent's entries or none of them: paren! keeps its own mold,
// borrows block!'s form and has no trim.
TEST_F(RegistryTest, ChildrenTakeTheParentsEntriesOrNone) {
  const ActionRow& paren = datatype::row(TYPE_PAREN);
  const ActionRow& path = datatype::row(TYPE_PATH);
  const ActionRow& set_path = datatype::row(TYPE_SET_PATH);
  EXPECT_EQ(paren.mold, &paren::mold);
  EXPECT_EQ(paren.form, &block::form);
  EXPECT_EQ(paren.trim, nullptr);
  EXPECT_EQ(path.random, nullptr);
  EXPECT_EQ(set_path.sort, nullptr);
  EXPECT_EQ(set_path.form, &path::form);
  EXPECT_EQ(datatype::row(TYPE_STRING).at, &series::at);
  // Inheritance works entry by entry: char! shares integer!'s absolute but has no negate.
  EXPECT_EQ(datatype::row(TYPE_CHAR).absolute, datatype::row(TYPE_INTEGER).absolute);
  EXPECT_EQ(datatype::row(TYPE_CHAR).negate, nullptr);
}

TEST_F(RegistryTest, RecordsKeepNameAndLength) {
  EXPECT_STREQ(datatype::record(TYPE_INTEGER).name, "integer!");
  // name_length counts the name without the "!": "integer!" has 8 characters, and the length is 7.
  EXPECT_EQ(datatype::record(TYPE_INTEGER).name_length, 7);
  EXPECT_GE(datatype::highest(), static_cast<u32>(TYPE_POINT3D));  // more types register later
}

TEST_F(RegistryTest, SecondRegistrationReplacesTheFirst) {
  // Registering TYPE_EVENT a second time replaces both its name and its entries; with inherit, the
  // add entry comes from integer!, the parent given as the second argument.
  datatype::register_(TYPE_EVENT, 0, "first!", datatype::entries({}, datatype::absent));
  datatype::register_(TYPE_EVENT, TYPE_INTEGER, "event!", datatype::entries({}, datatype::inherit));
  EXPECT_STREQ(datatype::record(TYPE_EVENT).name, "event!");
  EXPECT_EQ(datatype::row(TYPE_EVENT).add, datatype::row(TYPE_INTEGER).add);
}

TEST_F(RegistryTest, ASlotSetInheritsItsSlotsAndTheOwnEntriesGoOverIt) {
  // kSeriesSubtypeSlots chooses which of string!'s entries are taken; the type's own entries
  // override them, and absent in the own list removes an inherited entry such as find.
  datatype::register_(
      TYPE_EVENT, TYPE_STRING, "event!",
      datatype::entries({{Slot::mold, &block::mold}, {Slot::find, datatype::absent}},
                        datatype::kSeriesSubtypeSlots));
  const ActionRow& row = datatype::row(TYPE_EVENT);
  EXPECT_EQ(row.at, datatype::row(TYPE_STRING).at);  // in the set
  EXPECT_EQ(row.mold, &block::mold);                 // its own
  EXPECT_EQ(row.find, nullptr);                      // in the set, dropped
  EXPECT_EQ(row.sort, nullptr);                      // not in the set
  EXPECT_NE(datatype::row(TYPE_STRING).sort, nullptr);
}

TEST(RegistryDeathTest, WrongEntryCountEndsTheProcess) {
  // A list of 61 entries has a wrong length, so register_ ends the process with exit code 1
  // instead of raising an error.
  const std::vector<datatype::Entry> short_list(61, datatype::absent);
  EXPECT_EXIT(datatype::register_(TYPE_EVENT, 0, "event!", short_list),
              ::testing::ExitedWithCode(1), "");
}

TEST_F(RegistryTest, DatatypeTexts) {
  // form drops the "!", mold keeps it, and mold with the third argument true gives the #(integer!)
  // construction text.
  const Cell t = type_value(TYPE_INTEGER);
  EXPECT_EQ(form(t), "integer");
  EXPECT_EQ(mold(t), "integer!");
  EXPECT_EQ(mold(t, false, true), "#(integer!)");
}

// Two datatype values are equal only when they name the same type; against an integer! they are
// simply unequal, but ordering two types raises invalid_compare.
TEST_F(RegistryTest, DatatypeComparisons) {
  Cell a = type_value(TYPE_INTEGER);
  Cell b = type_value(TYPE_INTEGER);
  Cell s = type_value(TYPE_STRING);
  Cell one = integer(1);
  EXPECT_TRUE(actions::compare(&a, &b, actions::EQUAL));
  EXPECT_FALSE(actions::compare(&a, &s, actions::EQUAL));
  EXPECT_FALSE(actions::compare(&a, &one, actions::EQUAL));
  EXPECT_TRUE(actions::compare(&a, &s, actions::NOT_EQUAL));
  EXPECT_TRUE(raises([&] { actions::compare(&a, &s, actions::LESSER); }, ErrorCategory::script,
                     script_error::invalid_compare));
}

// An action whose entry is empty in the type's row, such as char! negate or path! sort, raises
// expect_arg when it runs.
TEST_F(RegistryTest, MissingActionRaisesExpectArg) {
  EXPECT_TRUE(raises([] { call({character('a')}, [] { actions::negate_star(); }); },
                     ErrorCategory::script, script_error::expect_arg));
  EXPECT_TRUE(raises(
      [] {
        call({*blk({integer(1)}, TYPE_PATH)},
             [] { actions::sort_star(-1, -1, -1, -1, -1, -1, -1); });
      },
      ErrorCategory::script, script_error::expect_arg));
}

}  // namespace
}  // namespace zel::test

/*
 * Tests for case_::change_value, which changes case in place on a char cell or on a string from
 * its head onward, and returns the first argument cell. An optional /part argument in the second
 * cell limits the change. It may be an integer count or a position in the same string; any other
 * value raises a script error and leaves the text untouched. A string widens its code unit when a
 * counterpart needs it and never narrows.
 */
#include "runtime/case_folding.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "string_text_fixture.h"

namespace zel::testing_text {
namespace {

class CaseChange : public StringText {
 protected:
  void SetUp() override {
    StringText::SetUp();
    case_::init();
  }
};

TEST_F(CaseChange, CharValues) {
  Cell c{TYPE_CHAR, 0, 0xDF, 0};
  // An argument count of -1 means there is no /part. Raising 0xDF gives 0x53 and lowering that
  // gives 0x73, so the round trip does not restore 0xDF.
  EXPECT_EQ(case_::change_value(&c, -1, true), &c);
  EXPECT_EQ(c.data2, 0x53u);
  case_::change_value(&c, -1, false);
  EXPECT_EQ(c.data2, 0x73u);
}

struct ChangeCase {
  CodePoints text;
  u32 unit;
  i32 head;
  i32 part;  // -100: no /part
  bool upper;
  CodePoints expected;
  u32 expected_unit;
};

TEST_F(CaseChange, StringsFromTheHeadWithinThePart) {
  // 0xFF raises to 0x178, which needs a 2-byte unit. A count of 2 from head 0 changes two code
  // points, while 0 or a negative count changes none. A count of 99 stops at the tail, and a head
  // beyond the tail changes nothing.
  const ChangeCase cases[] = {
      {{0x61, 0xFF, 0x62}, 1, 0, -100, true, {0x41, 0x178, 0x42}, 2},  // widens mid-walk
      {{0x61, 0x62, 0x63}, 1, 1, -100, true, {0x61, 0x42, 0x43}, 1},
      {{0x61, 0x62, 0x63}, 1, 0, 2, true, {0x41, 0x42, 0x63}, 1},
      {{0x61, 0x62, 0x63}, 1, 0, 0, true, {0x61, 0x62, 0x63}, 1},
      {{0x61, 0x62, 0x63}, 1, 0, -5, true, {0x61, 0x62, 0x63}, 1},
      {{0x61, 0x62, 0x63}, 1, 1, 99, true, {0x61, 0x42, 0x43}, 1},
      {{0x61, 0x62}, 1, 9, -100, true, {0x61, 0x62}, 1},  // head beyond the tail
      {{0x130, 0x41, 0x10400}, 4, 0, -100, false, {0x69, 0x61, 0x10428}, 4},
      {{0x130, 0x41}, 2, 0, -100, false, {0x69, 0x61}, 2},  // never narrows
      {{0x1E922, 0x1E944}, 4, 0, -100, true, {0x1E900, 0x1E944}, 4},
  };
  for (const ChangeCase& c : cases) {
    Cell args[2] = {make_string(c.text, c.unit, c.head), Cell{TYPE_INTEGER, 0, 0, 0}};
    const CellRoot keep(args[0]);
    args[1].data2 = static_cast<u32>(c.part);
    // With a count of 1, change_value reads args[1] as the /part value.
    const Cell* result = case_::change_value(args, c.part == -100 ? -1 : 1, c.upper);
    const auto label = ::testing::PrintToString(c.text) + " part " + std::to_string(c.part);
    EXPECT_EQ(result, &args[0]) << label;
    EXPECT_EQ(codepoints(args[0].data2), c.expected) << label;
    EXPECT_EQ(unit_of(args[0].data2), c.expected_unit) << label;
  }
}

TEST_F(CaseChange, PartAsAPositionInTheSameString) {
  Cell args[2] = {make_string({0x61, 0x62, 0x63, 0x64}, 1, 1), {}};
  const CellRoot keep(args[0]);
  // A copy of the string cell shares its buffer, and data1 gives the position. With head 1 and
  // position 3, only the code points at 1 and 2 change.
  args[1] = args[0];
  args[1].data1 = 3;
  case_::change_value(args, 1, true);
  EXPECT_EQ(codepoints(args[0].data2), (CodePoints{0x61, 0x42, 0x43, 0x64}));
  args[1].data1 = 0;  // before the head: nothing
  case_::change_value(args, 1, false);
  EXPECT_EQ(codepoints(args[0].data2), (CodePoints{0x61, 0x42, 0x43, 0x64}));
}

TEST_F(CaseChange, BadPartRaises) {
  Cell other = make_string({0x61}, 1);
  const CellRoot keep_other(other);
  Cell file = other;
  // Sharing the buffer is not enough: the file type still makes the argument invalid.
  file.header = TYPE_FILE;
  for (const Cell& bad : {other, file, Cell{TYPE_NONE, 0, 0, 0}}) {
    Cell args[2] = {make_string({0x61}, 1), bad};
    const CellRoot keep(args[0]);
    if (bad.header == TYPE_FILE) args[1].data2 = args[0].data2;  // same buffer, other type
    try {
      case_::change_value(args, 1, true);
      ADD_FAILURE() << "no error for type " << bad.header;
    } catch (const FiredError& e) {
      EXPECT_EQ(e.category, ErrorCategory::script);
      EXPECT_EQ(e.id, script_error::invalid_refine_arg);
      // The error carries the rejected /part cell as its second argument.
      EXPECT_EQ(e.args[1].header, args[1].header);
    }
    EXPECT_EQ(codepoints(args[0].data2), CodePoints{0x61}) << "nothing changed";
  }
}

}  // namespace
}  // namespace zel::testing_text

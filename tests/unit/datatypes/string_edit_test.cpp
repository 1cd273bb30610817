// String search and modification: find and select refinements, compare, append, insert,
// change, swap, take, trim and sort, with the widening rules.
#include "datatypes/string_search.h"
#include "series_builders.h"

namespace zel::test {
namespace {

using StringEditTest = Values;

// Runs an action entry on the arguments; answers the result cell.
template <class Entry>
Cell run(std::initializer_list<Cell> args, Entry entry) {
  // The entry is wrapped in a lambda so call always receives the same kind of callable, and the
  // cell call answers is returned by value.
  return call(args, [&] { entry(); });
}

// Each case pushes the series and the value, then only the refinement values it uses, so the slot
// index handed to find_star depends on which of part and skip are present.
TEST_F(StringEditTest, FindAndSelect) {
  struct Case {
    const char* series;
    const char* value;
    // A part or skip of -1 means the refinement is not given; otherwise the number is pushed as an
    // integer! argument.
    i32 part, skip;
    // case_ makes the search case-sensitive: "BC" is found in "abcabc" at index 2 without it and
    // not at all with it.
    bool case_, last, reverse, tail, match;
    i32 expected;  // 1-based index of the answer, 0 for none
  } cases[] = {
      {"abcabc", "BC", -1, -1, false, false, false, false, false, 2},
      {"abcabc", "BC", -1, -1, true, false, false, false, false, 0},
      {"abcabc", "BC", -1, -1, false, true, false, false, false, 5},
      {"abcabc", "BC", -1, -1, false, false, false, true, false, 4},
      {"aXbXcX", "b", -1, 2, false, false, false, false, false, 3},
      {"aXbXcX", "X", -1, 2, false, false, false, false, false, 0},
      {"abcdef", "e", 3, -1, false, false, false, false, false, 0},
      {"abcdef", "c", 3, -1, false, false, false, false, false, 3},
      {"abcdef", "a", 0, -1, false, false, false, false, false, 0},
      {"abc", "ab", -1, -1, false, false, false, false, true, 1},
      {"abc", "ab", -1, -1, false, false, false, true, true, 3},
      {"abc", "b", -1, -1, false, false, false, false, true, 0},
      {"abc", "a", -1, -1, false, false, true, false, false, 0},
      {"abcab", "ab", -1, -1, false, false, false, false, false, 1},
  };
  // Traces: /last finds "bc" at its final place, 5; /tail answers the position after the first
  // match, 2 + 2 = 4; /skip 2 looks only at positions 1, 3 and 5 of "aXbXcX", so "b" is found at 3
  // and "X" never; /part 3 limits the search to "abc"; /match tests only the current position and
  // with /tail answers 3, just past "ab".
  for (const Case& c : cases) {
    std::vector<Cell> args{*str(c.series), *str(c.value)};
    // Each holds the argument slot of its refinement value, or kNo when absent; with both given,
    // part is slot 2 and skip slot 3.
    i32 part = kNo, skip = kNo;
    if (c.part >= 0) {
      part = static_cast<i32>(args.size());
      args.push_back(integer(c.part));
    }
    if (c.skip >= 0) {
      skip = static_cast<i32>(args.size());
      args.push_back(integer(c.skip));
    }
    // The frame is built by hand: a word cell marks a native frame, the arguments are pushed in
    // order, the entry runs, and the answer is copied from the first argument slot before
    // stack::unwind discards the frame.
    const Cell w{TYPE_WORD, 0, 0, 0};
    stack::mark_native(&w);
    for (const Cell& a : args) stack::push(&a);
    // Flag refinements pass 1 when set and kNo when absent.
    const auto f = [](bool b) { return b ? 1 : kNo; };
    // Argument order of find_star as used here: part, an unused slot, case, three unused slots,
    // skip, then last, reverse, tail and match.
    actions::find_star(part, kNo, f(c.case_), kNo, kNo, kNo, skip, f(c.last), f(c.reverse),
                       f(c.tail), f(c.match));
    const Cell r = *stack::arguments();
    stack::unwind();
    // A none answer counts as 0; otherwise data1 is the 0-based index of the found position, so
    // "abcabc" with "BC" answers data1 1 and got becomes 2.
    const i32 got = type_of(&r) == TYPE_NONE ? 0 : static_cast<i32>(r.data1) + 1;
    EXPECT_EQ(got, c.expected) << "find " << c.series << " " << c.value;
  }
  // Moving the head to 3, the tail of "abc", gives /reverse text to search backwards through; "b"
  // is found at index 1, whereas the table case reversing from the head finds nothing.
  Cell* s = str("abc");
  s->data1 = 3;
  const Cell rev = run({*s, *str("b")}, [] {
    actions::find_star(kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, 1, kNo, kNo);
  });
  EXPECT_EQ(rev.data1, 1u);
  // An integer! value is searched for as its formed text, so 12 matches "12" starting at index 1.
  EXPECT_EQ(run({*str("a12b"), integer(12)}, [] {
              actions::find_star(kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo);
            }).data1, 1u);
  // select answers what follows the match: the character after "b", molded as a char!.
  EXPECT_EQ(mold(run({*str("abc"), *str("b")}, [] {
              actions::select_star(kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo);
            })), "#\"c\"");
  // When the match ends at the tail nothing follows, so select answers none.
  EXPECT_EQ(mold(run({*str("abc"), *str("c")}, [] {
              actions::select_star(kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo);
            })), "none");
  // A /skip size of 0 is refused with out_of_range; the integer 0 sits at slot 2, which is the
  // skip argument passed.
  EXPECT_TRUE(raises(
      [&] {
        run({*str("abc"), *str("b"), integer(0)},
            [] { actions::find_star(kNo, kNo, kNo, kNo, kNo, kNo, 2, kNo, kNo, kNo, kNo); });
      },
      ErrorCategory::script, script_error::out_of_range));
}

// string::compare answers 0 for equal and -1 when the first is smaller under the given mode.
TEST_F(StringEditTest, Compare) {
  Cell* abc = str("abc");
  Cell* upper = str("ABC");
  Cell file = *str("abc");
  cell::set_type(&file, TYPE_FILE);
  // EQUAL folds case while STRICT_EQUAL does not.
  EXPECT_EQ(string::compare(abc, upper, actions::EQUAL), 0);
  EXPECT_NE(string::compare(abc, upper, actions::STRICT_EQUAL), 0);
  EXPECT_EQ(string::compare(abc, str("abd"), actions::LESSER), -1);
  // A proper prefix orders before the longer text.
  EXPECT_EQ(string::compare(abc, str("abcd"), actions::LESSER), -1);
  // SORT folds case as well: by raw code point "B" (42h) would come before "a" (61h).
  EXPECT_EQ(string::compare(str("a"), str("B"), actions::SORT), -1);
  // A file! with the same text equals the string! under EQUAL, but ordering across the two types
  // answers -2 instead of -1, 0 or 1.
  EXPECT_EQ(string::compare(abc, &file, actions::EQUAL), 0);
  EXPECT_EQ(string::compare(abc, &file, actions::LESSER), -2);
  // With the final argument true, "abc" compares equal to its prefix "ab".
  EXPECT_EQ(string::do_compare(abc, str("ab"), actions::EQUAL, true), 0);
}

// Builds the frame the same way as the find loop: part and dup are pushed only when 0 or more and
// their slot indices passed on, while only is a plain flag, 1 or kNo.
Cell append(Cell s, Cell v, i32 part = -1, i32 dup = -1, bool only = false) {
  std::vector<Cell> args{s, v};
  i32 p = kNo, d = kNo;
  if (part >= 0) {
    p = static_cast<i32>(args.size());
    args.push_back(integer(part));
  }
  if (dup >= 0) {
    d = static_cast<i32>(args.size());
    args.push_back(integer(dup));
  }
  const Cell w{TYPE_WORD, 0, 0, 0};
  stack::mark_native(&w);
  for (const Cell& a : args) stack::push(&a);
  // append_star takes the part slot, the only flag and the dup slot in that order.
  actions::append_star(p, only ? 1 : kNo, d);
  const Cell r = *stack::arguments();
  stack::unwind();
  return r;
}

// Widening follows how the appended value stores its characters: a char! E9h widens the unit-1
// target to 2, while a unit-1 string with the same text leaves the target at 1.
TEST_F(StringEditTest, AppendWidensAsTheSourceNeeds) {
  Cell* s = str("abc");
  append(*s, character(0xE9));
  EXPECT_EQ(unit_of(*s), 2u);
  EXPECT_EQ(text(*s), "abc\xC3\xA9");
  Cell* t = str("abc");
  Cell* latin = str("\xC3\xA9");  // loaded text takes the smallest unit: 1
  ASSERT_EQ(unit_of(*latin), 1u);
  append(*t, *latin);
  EXPECT_EQ(unit_of(*t), 1u);
  EXPECT_EQ(text(*t), "abc\xC3\xA9");
}

// dup 3 repeats the value three times; part 2 keeps the first two characters of a string or the
// first two values of a block; block values are formed with no separators; a tag! goes in with its
// angle brackets and an integer! as its digits.
TEST_F(StringEditTest, AppendForms) {
  struct Case {
    Cell value;
    i32 part, dup;
    const char* expected;
  } cases[] = {
      {*str("xy"), -1, 3, "axyxyxy"},
      {*str("xyz"), 2, -1, "axy"},
      {*build("1 2 3"), -1, -1, "a123"},
      {*build("1 2 3"), 2, -1, "a12"},
      {as_type(*str("b"), TYPE_TAG), -1, -1, "a<b>"},
      {integer(42), -1, -1, "a42"},
  };
  for (const Case& c : cases) {
    Cell* s = str("a");
    const Cell r = append(*s, c.value, c.part, c.dup);
    // append answers the target series at index 0.
    EXPECT_EQ(r.data1, 0u);
    EXPECT_EQ(text(*s), c.expected);
  }
}

TEST_F(StringEditTest, InsertAndChange) {
  Cell* s = str("abc");
  // insert answers the position just past the inserted text, so inserting "X" at the head answers
  // 1.
  const Cell r = run({*s, *str("X")}, [] { actions::insert_star(kNo, kNo, kNo); });
  EXPECT_EQ(r.data1, 1u);
  EXPECT_EQ(text(*s), "Xabc");
  // After the first insert the text is "Xabc", so index 4 is its tail; inserting "Y" there answers
  // 5.
  Cell at_tail = *s;
  at_tail.data1 = 4;
  EXPECT_EQ(run({at_tail, *str("Y")}, [] { actions::insert_star(kNo, kNo, kNo); }).data1, 5u);
  Cell* c = str("abcdef");
  // change overwrites as many characters as the value holds, here 2, and answers the position past
  // them.
  EXPECT_EQ(run({*c, *str("XY")}, [] { actions::change_star(kNo, kNo, kNo); }).data1, 2u);
  EXPECT_EQ(text(*c), "XYcdef");
  Cell* d = str("abcdef");
  // With part 3 held in slot 2, the three characters "abc" are replaced by the single "X",
  // shortening the text.
  run({*d, *str("X"), integer(3)}, [] { actions::change_star(2, kNo, kNo); });
  EXPECT_EQ(text(*d), "Xdef");
  Cell* e = str("abc");
  run({*e, *e}, [] { actions::change_star(kNo, kNo, kNo); });  // text from the series itself
  EXPECT_EQ(text(*e), "abc");
  Cell* f = str("ab");
  // A char! 20ACh does not fit in one byte, so inserting it widens "ab" to unit 2.
  run({*f, character(0x20AC)}, [] { actions::insert_star(kNo, kNo, kNo); });
  EXPECT_EQ(unit_of(*f), 2u);
  EXPECT_EQ(text(*f), "\xE2\x82\xAC" "ab");
}

TEST_F(StringEditTest, SwapAndTake) {
  Cell* a = str("ab");
  Cell* b = str("\xC4\x80x");  // 100h widens the first
  // swap exchanges only the first character of each series, so "ab" receives 100h and widens while
  // the other series receives "a".
  run({*a, *b}, [] { actions::swap_star(); });
  EXPECT_EQ(text(*a), "\xC4\x80" "b");
  EXPECT_EQ(text(*b), "ax");
  // An integer! as the second argument raises invalid_arg.
  EXPECT_TRUE(raises([&] { run({*a, integer(1)}, [] { actions::swap_star(); }); },
                     ErrorCategory::script, script_error::invalid_arg));
  Cell* s = str("abc");
  // take with no refinements removes the first character and answers it as a char!.
  EXPECT_EQ(mold(run({*s}, [] { actions::take_star(kNo, kNo, kNo); })), "#\"a\"");
  EXPECT_EQ(text(*s), "bc");
  Cell* t = str("abc");
  // With part 2 in slot 1 the answer is a string holding the removed characters.
  EXPECT_EQ(text(run({*t, integer(2)}, [] { actions::take_star(1, kNo, kNo); })), "ab");
  Cell* u = str("abc");
  // A third argument other than kNo takes from the tail: "bc" comes back and "a" stays.
  EXPECT_EQ(text(run({*u, integer(2)}, [] { actions::take_star(1, kNo, 2); })), "bc");
  EXPECT_EQ(text(*u), "a");
  Cell* v = str("abc");
  // part 0 takes nothing: the answer is empty and the series is unchanged.
  EXPECT_EQ(text(run({*v, integer(0)}, [] { actions::take_star(1, kNo, kNo); })), "");
  EXPECT_EQ(text(*v), "abc");
  // Taking from an empty string answers none.
  EXPECT_EQ(mold(run({*str("")}, [] { actions::take_star(kNo, kNo, kNo); })), "none");
}

// Without refinements each line is trimmed at both ends, so line breaks and inner spaces such as
// those in "a  b" survive; /lines also collapses inner runs to one space, /all removes every
// space, and /with removes every occurrence of the given character.
TEST_F(StringEditTest, Trim) {
  struct Case {
    const char* input;
    bool head, tail, lines, all;
    const char* with;  // null: no /with
    const char* expected;
  } cases[] = {
      {"  a  b  ", false, false, false, false, nullptr, "a  b"},
      {"  a  b  ", false, false, false, true, nullptr, "ab"},
      {"  a   b  ", false, false, true, false, nullptr, "a b"},
      {"  a  ", true, false, false, false, nullptr, "a  "},
      {"  a  ", false, true, false, false, nullptr, "  a"},
      {"a-b-c", false, false, false, false, "-", "abc"},
      {"ab  \n", false, false, false, false, nullptr, "ab\n"},
      {"  x  \n  y  \n", false, false, false, false, nullptr, "x\ny\n"},
  };
  for (const Case& c : cases) {
    Cell* s = str(c.input);
    std::vector<Cell> args{*s};
    i32 with = kNo;
    if (c.with) {
      // The /with value lands in slot 1 because it is the only argument after the series.
      with = 1;
      // Only the first byte of the with text is used, pushed as a char!.
      args.push_back(character(static_cast<u8>(c.with[0])));
    }
    const Cell w{TYPE_WORD, 0, 0, 0};
    stack::mark_native(&w);
    for (const Cell& a : args) stack::push(&a);
    const auto f = [](bool b) { return b ? 1 : kNo; };
    // trim_star takes head, tail, a third refinement, lines, all and the with slot.
    actions::trim_star(f(c.head), f(c.tail), kNo, f(c.lines), f(c.all), with);
    // trim works in place, so no answer is read and the check is made on *s.
    stack::unwind();
    EXPECT_EQ(text(*s), c.expected) << "trim of \"" << c.input << "\"";
  }
  EXPECT_TRUE(raises([&] { run({*str("a")}, [] { actions::trim_star(kNo, kNo, 1, kNo, kNo, kNo); }); },
                     ErrorCategory::internal, internal_error::not_done));
}

// Sorting folds case by default, so "cBa" gives "aBc"; with /case the raw code point order puts
// the uppercase letter first, giving "Bac". With /skip 2 the text sorts as records of two ordered
// by their first character: "dcba" becomes "ba" then "dc", and "badc" is already in order.
TEST_F(StringEditTest, Sort) {
  struct Case {
    const char* input;
    bool case_, reverse;
    i32 skip;
    const char* expected;
  } cases[] = {
      {"cBa", false, false, -1, "aBc"},
      {"cBa", true, false, -1, "Bac"},
      {"abc", false, true, -1, "cba"},
      {"badc", false, false, 2, "badc"},
      {"dcba", false, false, 2, "badc"},
  };
  for (const Case& c : cases) {
    Cell* s = str(c.input);
    std::vector<Cell> args{*s};
    i32 skip = kNo;
    // A skip of -1 means absent; when given it is slot 1.
    if (c.skip > 0) {
      skip = 1;
      args.push_back(integer(c.skip));
    }
    const Cell w{TYPE_WORD, 0, 0, 0};
    stack::mark_native(&w);
    for (const Cell& a : args) stack::push(&a);
    // The case flag is the first argument and reverse the sixth.
    actions::sort_star(c.case_ ? 1 : kNo, skip, kNo, kNo, kNo, c.reverse ? 1 : kNo, kNo);
    stack::unwind();
    EXPECT_EQ(text(*s), c.expected) << "sort " << c.input;
  }
  // A skip of 3 over four characters, where 4 is not a multiple of 3, raises invalid_refine_arg.
  EXPECT_TRUE(raises([&] { run({*str("abcd"), integer(3)}, [] {
                       actions::sort_star(kNo, 1, kNo, kNo, kNo, kNo, kNo); }); },
                     ErrorCategory::script, script_error::invalid_refine_arg));
}

}  // namespace
}  // namespace zel::test

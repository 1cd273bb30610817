// Block find, select and put: the search refinements, sequences, datatypes and typesets.
#include <map>
#include <sstream>

#include "datatypes/typeset.h"
#include "series_builders.h"

namespace zel::test {
namespace {

using BlockFindTest = Values;

// Refinements: "part=3 skip=2 only case same last reverse tail match".
struct Refinements {
  // Flags map to 1, and valued refinements map to the argument index of their value.
  std::map<std::string, i32> at;  // refinement -> argument index, or 1 for a flag
  std::vector<Cell> arguments;
};

// Indices start at first_index and follow the order of the spec, so "part=3 skip=2 only" with
// first_index 2 maps part to 2, skip to 3 and only to 1.
Refinements parse_refinements(const std::string& spec, i32 first_index) {
  Refinements r;
  std::istringstream in(spec);
  std::string token;
  while (in >> token) {
    const size_t eq = token.find('=');
    if (eq == std::string::npos) {
      r.at[token] = 1;
    } else {
      r.at[token.substr(0, eq)] = first_index + static_cast<i32>(r.arguments.size());
      r.arguments.push_back(value(token.substr(eq + 1)));
    }
  }
  return r;
}

i32 get(const Refinements& r, const char* name) {
  const auto it = r.at.find(name);
  // A refinement absent from the spec becomes kNo.
  return it == r.at.end() ? kNo : it->second;
}

// Opens a frame by hand and calls select or find. The two kNo slots are refinements the spec
// format cannot set. The answer is copied from the first argument slot before unwind.
Cell run_find(const Cell& series, const Cell& v, const std::string& spec, bool select = false) {
  const Refinements r = parse_refinements(spec, 2);
  std::vector<Cell> args{series, v};
  args.insert(args.end(), r.arguments.begin(), r.arguments.end());
  const Cell w{TYPE_WORD, 0, 0, 0};
  stack::mark_native(&w);
  for (const Cell& a : args) stack::push(&a);
  if (select) {
    actions::select_star(get(r, "part"), get(r, "only"), get(r, "case"), get(r, "same"), kNo,
                         kNo, get(r, "skip"), get(r, "last"), get(r, "reverse"));
  } else {
    actions::find_star(get(r, "part"), get(r, "only"), get(r, "case"), get(r, "same"), kNo, kNo,
                       get(r, "skip"), get(r, "last"), get(r, "reverse"), get(r, "tail"),
                       get(r, "match"));
  }
  const Cell result = *stack::arguments();
  stack::unwind();
  return result;
}

// A block value is searched as a sequence unless /only is given. /skip checks only every second
// position. /last searches from the tail, and /reverse from just before the head going back, so
// head 2 finds the 1 at offset 0. /match succeeds only at the head, and /part limits how far the
// search reaches.
TEST_F(BlockFindTest, FindRefinements) {
  struct Case {
    const char* series;
    i32 head;
    const char* value;
    const char* refinements;
    const char* expected;  // mold of the answer
  } cases[] = {
      {"1 2 3", 0, "2", "", "[2 3]"},
      {"1 2 3", 0, "2", "tail", "[3]"},
      {"1 2 3", 0, "4", "", "none"},
      {"1 2", 2, "1", "", "none"},
      {"1 2 3 4", 0, "[2 3]", "", "[2 3 4]"},
      {"1 2 3 4", 0, "[2 3]", "tail", "[4]"},
      {"[2 3] 2 3", 0, "[2 3]", "only", "[[2 3] 2 3]"},
      {"[2 3] 2 3", 0, "[2 3]", "", "[2 3]"},
      {"1 2", 0, "[2 3]", "", "none"},
      {"7 1 8 2", 0, "8", "skip=2", "[8 2]"},
      {"1 2 3 4", 0, "2", "skip=2", "none"},
      {"1 2 3 4", 0, "1", "skip=2 tail", "[3 4]"},
      {"\"a\" \"A\"", 0, "\"A\"", "case", "[\"A\"]"},
      {"\"a\" \"A\"", 0, "\"A\"", "", "[\"a\" \"A\"]"},
      {"1 2 1 3", 0, "1", "last", "[1 3]"},
      {"1 2 1 3", 1, "1", "last", "[1 3]"},
      {"1 2 1", 3, "1", "reverse", "[1]"},
      {"1 2 1", 2, "1", "reverse", "[1 2 1]"},
      {"1 2 1", 0, "1", "reverse", "none"},
      {"1 2 1", 3, "1", "reverse tail", "[]"},
      {"1 2 3", 0, "1", "match", "[1 2 3]"},
      {"1 2 3", 0, "2", "match", "none"},
      {"1 2 3", 0, "1", "match tail", "[2 3]"},
      {"1 2 3", 0, "3", "part=2", "none"},
      {"1 2 3", 0, "3", "part=3", "[3]"},
      {"1 2 3", 0, "1", "part=0", "none"},
      {"1 2 3 4", 0, "4", "part=3 last", "none"},
      {"1 2 3 4", 0, "2", "part=3 last", "[2 3 4]"},
  };
  for (const Case& c : cases) {
    Cell* s = build(c.series);
    s->data1 = static_cast<u32>(c.head);
    const Cell v = value(c.value);
    EXPECT_EQ(mold(run_find(*s, v, c.refinements)), c.expected)
        << "find " << c.series << " @" << c.head << " " << c.value << " /" << c.refinements;
  }
}

// Takes a copy, because block::length_from_head may adjust the head of the cell it is given.
i32 length(Cell c) { return block::length_from_head(&c); }

// A datatype matches values of that type, unless /only is given, which matches the datatype cell
// itself. A typeset matches any of its member types.
TEST_F(BlockFindTest, FindByTypeUnlessOnly) {
  EXPECT_EQ(mold(run_find(*build("1 \"a\" 2"), type_value(TYPE_STRING), "")), "[\"a\" 2]");
  Cell* d = blk({integer(1), type_value(TYPE_STRING), integer(2)});
  EXPECT_EQ(length(run_find(*d, type_value(TYPE_STRING), "only")), 2);
  EXPECT_EQ(mold(run_find(*d, type_value(TYPE_STRING), "")), "none");
  Cell ts{TYPE_TYPESET, 0, 0, 0};
  typeset::set(&ts, TYPE_STRING);
  EXPECT_EQ(mold(run_find(*build("1 2 \"x\" 3"), ts, "")), "[\"x\" 3]");
}

TEST_F(BlockFindTest, FindSameIsIdentity) {
  Cell* inner = build("1");
  Cell* s = blk({*build("1"), *inner});
  // /same matches the identical block only. Without it, a separate block with equal content
  // matches first.
  EXPECT_EQ(length(run_find(*s, *inner, "only same")), 1);
  EXPECT_EQ(length(run_find(*s, *inner, "only")), 2);
}

TEST_F(BlockFindTest, FindRefinementErrors) {
  Cell* s = build("1 2");
  // /skip 0 is out of range, and a word as /skip raises invalid_refine_arg.
  EXPECT_TRUE(raises([&] { run_find(*s, integer(1), "skip=0"); }, ErrorCategory::script,
                     script_error::out_of_range));
  EXPECT_TRUE(raises([&] { run_find(*s, integer(1), "skip=x"); }, ErrorCategory::script,
                     script_error::invalid_refine_arg));
  Cell* other = build("1 2");
  EXPECT_TRUE(raises(
      [&] {
        // Index 2 gives /part a different series from the one searched, which raises
        // invalid_refine_arg.
        call({*s, integer(1), *other},
             [] { actions::find_star(2, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo); });
      },
      ErrorCategory::script, script_error::invalid_refine_arg));
}

// Select returns the value after the match, or none when the match is the last value. Block values
// match as sequences, so [2 3] selects 4. Strings are compared without case unless /case is given.
TEST_F(BlockFindTest, Select) {
  struct Case {
    const char* series;
    const char* value;
    const char* refinements;
    const char* expected;
  } cases[] = {
      {"7 1 8 2", "8", "", "2"},
      {"7 1 8", "8", "", "none"},
      {"1 2 3 4", "[2 3]", "", "4"},
      {"9 [1 2] 8", "[1 2]", "", "none"},
      {"9 [1 2] 8", "[1 2]", "only", "8"},
      {"7 1 7 2", "7", "last", "2"},
      {"\"a\" 1 \"b\" 2", "\"B\"", "case", "none"},
      {"\"a\" 1 \"b\" 2", "\"B\"", "", "2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mold(run_find(*build(c.series), value(c.value), c.refinements, true)), c.expected)
        << "select " << c.series << " " << c.value;
  }
}

TEST_F(BlockFindTest, Put) {
  Cell* s = build("7 1");
  // Put replaces the value after an existing key and returns the new value. A missing key is
  // appended together with its value.
  EXPECT_EQ(mold(call({*s, integer(7), integer(5)}, [] { actions::put_star(kNo); })), "5");
  EXPECT_EQ(mold(*s), "[7 5]");
  call({*s, integer(8), integer(2)}, [] { actions::put_star(kNo); });
  EXPECT_EQ(mold(*s), "[7 5 8 2]");
  Cell* t = build("9");
  call({*t, integer(9), integer(2)}, [] { actions::put_star(kNo); });
  EXPECT_EQ(mold(*t), "[9 2]");
}

}  // namespace
}  // namespace zel::test

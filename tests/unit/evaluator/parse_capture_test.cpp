// PARSE capturing and input-changing rules: copy, set, collect and keep (with into, after and
// set), remove, insert and change, and how the input position follows the changes.
#include <string>
#include <vector>

#include "parse_fixture.h"

namespace zel::test {
namespace {

using ParseCapture = Parse;

// Each row is a script to run, its expected molded result and, optionally, a word to read
// afterwards together with its expected molded value.
struct Captured {
  const char* code;
  const char* result;  // molded result of the code
  const char* word;    // a word to read afterwards, or null
  const char* value;   // its molded value
};

// A raised error becomes a failure that reports its category and id, and the loop moves on, so one
// raising row does not hide the results of the others.
void check(const std::vector<Captured>& cases) {
  for (const Captured& c : cases) {
    Cell r{};
    try {
      r = run_code(c.code);
    } catch (const FiredError& e) {
      ADD_FAILURE() << c.code << " raised " << static_cast<int>(e.category) << "/" << e.id;
      continue;
    }
    EXPECT_EQ(mold(r), c.result) << c.code;
    if (c.word) {
      EXPECT_EQ(mold(value_of(c.word)), c.value) << c.code;
    }
  }
}

// copy captures the matched part as a series, while set takes only its first value: a character
// for a string, an integer for a binary, and none when the match was empty.
TEST_F(ParseCapture, CopyAndSet) {
  check({
      {"parse \"abc\" [copy x 2 skip skip]", "true", "x", "\"ab\""},
      {"parse \"abc\" [set x 2 skip skip]", "true", "x", "#\"a\""},
      {"parse \"abc\" [set x any \"z\" to end]", "true", "x", "none"},
      {"parse [1 2 3] [copy x some integer!]", "true", "x", "[1 2 3]"},
      {"parse [1 2 3] [set x some integer!]", "true", "x", "1"},
      {"parse #{0102} [copy x skip skip]", "true", "x", "#{01}"},
      {"parse #{0102} [set x skip skip]", "true", "x", "1"},
      {"parse \"ab\" [p: skip q: skip]", "true", "q", "\"b\""},
      {"parse \"abc\" [skip p: to end :p \"bc\"]", "true", nullptr, nullptr},
  });
}

// collect makes parse return the collected block instead of true; keep adds a multi-value match as
// one series, and keep pick adds its values one by one.
TEST_F(ParseCapture, CollectAndKeep) {
  check({
      {"parse [1 2 3] [collect [some [keep integer!]]]", "[1 2 3]", nullptr, nullptr},
      {"parse [1 2] [collect [keep 2 integer!]]", "[[1 2]]", nullptr, nullptr},
      {"parse [1 2] [collect [keep pick 2 integer!]]", "[1 2]", nullptr, nullptr},
      {"parse [1] [collect [keep (10 + 1) skip]]", "[11]", nullptr, nullptr},
      {"parse [1] [collect [keep pick ([7 8]) skip]]", "[7 8]", nullptr, nullptr},
      {"parse \"ab\" [collect [keep 2 skip]]", "[\"ab\"]", nullptr, nullptr},
      {"parse \"ab\" [collect [keep pick 2 skip]]", "[#\"a\" #\"b\"]", nullptr, nullptr},
      {"parse \"ab\" [collect [keep copy x 2 skip]]", "[\"ab\"]", "x", "\"ab\""},
      {"parse \"ab\" [collect [keep \"x\" | keep skip]]", "[#\"a\"]", nullptr, nullptr},
      {"parse [1 2] [collect set x [keep skip] skip]", "true", "x", "[1]"},
      {"parse [1 [2 3]] [collect [keep integer! into [collect [some [keep integer!]]]]]",
       "[1 [2 3]]", nullptr, nullptr},
      {"parse [1 2] [collect [collect [keep skip] keep skip]]", "[[1] 2]", nullptr, nullptr},
      {"parse \"x\" [collect [\"y\"]]", "[]", nullptr, nullptr},
  });
}

// into inserts the kept values at the target's current position, before any existing content,
// while after appends them behind it: with "x", into gives "abx" and after gives "xab".
TEST_F(ParseCapture, CollectIntoAndAfterChangeTheSeriesInPlace) {
  check({
      {"s: copy \"\" parse \"ab\" [collect into s [keep skip keep skip]]", "true", "s",
       "\"ab\""},
      {"s: copy \"x\" parse \"ab\" [collect after s [keep skip keep skip]]", "true", "s",
       "\"xab\""},
      {"s: copy \"x\" parse \"ab\" [collect into s [keep 2 skip]]", "true", "s", "\"abx\""},
      {"s: copy \"\" parse #{616263} [collect after s [keep 2 skip skip]]", "true", "s",
       "\"ab\""},
      {"b: #{} parse #{616263} [collect after b [keep 2 skip keep skip]]", "true", "b",
       "#{616263}"},
      {"b: copy [] parse [1 2] [collect into b [some [keep integer!]]]", "true", "b", "[1 2]"},
      {"b: copy [] parse [1 2] [collect [keep skip collect into b [keep skip]]]", "[1]", "b",
       "[2]"},
      // The marker of an outermost collect into ends with it: a later collect keeps its own.
      {"s: copy \"\" parse \"ab\" [collect into s [keep skip] collect [keep skip]]",
       "[#\"b\"]", "s", "\"a\""},
  });
}

// After remove, insert or change the input continues just past the new content, so the rule that
// follows matches the text after it: change "a" "XYZ" is followed by "bc".
TEST_F(ParseCapture, InputChanges) {
  check({
      {"s: copy \"abc\" parse s [skip remove \"b\" \"c\"]", "true", "s", "\"ac\""},
      {"s: copy \"abc\" parse s [insert \"x\" \"abc\"]", "true", "s", "\"xabc\""},
      {"s: copy \"abc\" parse s [skip change \"b\" \"BB\" \"c\"]", "true", "s", "\"aBBc\""},
      {"s: copy \"abc\" parse s [p: skip change p \"z\" \"bc\"]", "true", "s", "\"zbc\""},
      {"s: copy \"abc\" parse s [change \"a\" \"XYZ\" \"bc\"]", "true", "s", "\"XYZbc\""},
      {"s: copy \"abc\" parse s [p: 2 skip insert p \"x\" \"c\"]", "true", "s", "\"xabc\""},
      {"s: copy \"abc\" parse s [p: 2 skip remove p \"c\"]", "true", "s", "\"c\""},
      {"s: copy \"aaa\" parse s [some [change \"a\" \"bb\"]]", "true", "s", "\"bbbbbb\""},
      {"s: copy \"a-b-c\" parse s [some [remove \"-\" | skip]]", "true", "s", "\"abc\""},
      {"s: copy \"ab\" parse s [skip insert (1 + 1) \"b\"]", "true", "s", "\"a2b\""},
      {"b: copy [1 2] parse b [change integer! [a b] integer!]", "true", "b", "[a b 2]"},
      {"b: copy [1 2] parse b [change only integer! [a b] integer!]", "true", "b",
       "[[a b] 2]"},
      {"b: copy [1 2] parse b [insert only [x] 2 integer!]", "true", "b", "[[x] 1 2]"},
      {"b: #{0102} parse b [change #{01} #{AABB} skip]", "true", "b", "#{AABB02}"},
      {"b: #{0102} parse b [skip insert #{FF} skip]", "true", "b", "#{01FF02}"},
  });
}

}  // namespace
}  // namespace zel::test

// Issue values and the well-known global words, refinements and issue.
#include "datatypes/issue.h"
#include "datatypes/symbol.h"
#include "datatypes/well_known_globals.h"
#include "word_fixture.h"

namespace zel::test {

using IssueTest = Words;

TEST_F(IssueTest, FromStringsAnyTextIsAccepted) {
  // Spaces, leading digits and non-ASCII text are all accepted as issue text.
  for (const char* text : {"abc", "a b", "1x", "Ünïcode"}) {
    Cell* issue = issue::make(nullptr, str(text), TYPE_ISSUE);
    EXPECT_EQ(mold(*issue), std::string("#") + text);
    EXPECT_EQ(form(*issue), text);
    // Each issue made from text is bound to the global context, and its data3 is -1.
    EXPECT_EQ(issue->data1, context::global());
    EXPECT_EQ(static_cast<i32>(issue->data3), -1);
  }
  Cell c = character('z');
  EXPECT_EQ(mold(*issue::make(nullptr, &c, TYPE_ISSUE)), "#z");
}

TEST_F(IssueTest, ComparisonAndConversionOfWords) {
  Cell* lower = issue::make(nullptr, str("abc"), TYPE_ISSUE);
  Cell* upper = issue::make(nullptr, str("ABC"), TYPE_ISSUE);
  // Mode 0 ignores case, so #abc and #ABC compare equal. Mode 2 tells them apart and answers 1.
  EXPECT_EQ(issue::compare(lower, upper, 0), 0);
  EXPECT_EQ(issue::compare(lower, upper, 2), 1);
  Cell w = global("abc");
  // An issue and a word with the same spelling answer -2 whichever side each is on.
  EXPECT_EQ(issue::compare(lower, &w, 0), -2);
  EXPECT_EQ(word::compare(&w, lower, 0), -2);
  Cell sw = global("abc", TYPE_SET_WORD);
  Cell* from_set_word = issue::make(nullptr, &sw, TYPE_ISSUE);
  EXPECT_EQ(type_of(from_set_word), TYPE_ISSUE);
  // An issue made from a set-word keeps that word's data1 and data3.
  EXPECT_EQ(from_set_word->data1, sw.data1);
  EXPECT_EQ(from_set_word->data3, sw.data3);
  Cell n = integer(1);
  // An integer cannot become an issue and raises bad_to_arg.
  EXPECT_TRUE(raises([&] { issue::make(nullptr, &n, TYPE_ISSUE); }, ErrorCategory::script,
                     script_error::bad_to_arg));
}

TEST_F(IssueTest, WellKnownGlobalWords) {
  words::build_globals();
  EXPECT_EQ(mold(words::word(words::Word::appended)), "appended");
  EXPECT_EQ(mold(words::word(words::Word::on_deep_change_star)), "on-deep-change*");
  EXPECT_EQ(mold(words::word(words::Word::not_found_frame)), "<not-found>");
  // a name made earlier as a symbol becomes a word of that symbol
  EXPECT_EQ(static_cast<i32>(words::word(words::Word::return_).data2),
            words::symbol(words::Symbol::return_));
  // creation order decides the global indexes; `end` comes between <not-found> and add
  const auto index = [](words::Word w) { return static_cast<i32>(words::word(w).data3); };
  EXPECT_LT(index(words::Word::windows), index(words::Word::at));
  EXPECT_LT(index(words::Word::not_found_frame), index(words::Word::end));
  EXPECT_LT(index(words::Word::end), index(words::Word::add));
  EXPECT_EQ(mold(words::refinement(words::Refinement::part)), "/part");
  EXPECT_EQ(mold(words::issue_ooo()), "#ooo");
  // After a collection cycle the well-known word at is still bound to the global context.
  collector::do_cycle();
  EXPECT_EQ(words::word(words::Word::at).data1, context::global());
  // This undoes the build_globals call at the start of the test.
  words::reset_globals();
}

}  // namespace zel::test

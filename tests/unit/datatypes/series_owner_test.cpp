// Owner reports of the series-editing actions: only owned buffers are reported, each change
// once before (its event) and once after (the past-tense event); and the value side of
// uppercase and lowercase with /part.
#include "datatypes/case_values.h"
#include "datatypes/series_owner.h"
#include "series_builders.h"

namespace zel::test {
namespace {

// Holds one checker call: the event, index and part it received; the two cell arguments are not
// kept.
struct Report {
  owner::Event event;
  i32 index;
  i32 part;
};
// Shared by every test in the file; SetUp clears it so that each test sees only its own reports.
std::vector<Report> reports;

void record(Cell*, owner::Event event, const Cell*, i32 index, i32 part) {
  reports.push_back({event, index, part});
}

// Installs record as the owner checker before each test and removes it afterwards, so other tests
// do not add to reports.
class SeriesOwnerTest : public Values {
 protected:
  void SetUp() override {
    Values::SetUp();
    reports.clear();
    owner::set_checker(&record);
  }
  void TearDown() override {
    owner::set_checker(nullptr);
    Values::TearDown();
  }
};

// Sets the owned flag on the buffer named by data2; the unflagged block at the end of the first
// test shows that without this flag no reports are made.
Cell* owned(Cell* s) {
  memory::set_series_flags(s->data2, series_flag::owned);
  return s;
}

TEST_F(SeriesOwnerTest, BeforeAndAfterEachChange) {
  using E = owner::Event;
  struct Case {
    std::function<void()> action;
    E before, after;
  };
  Cell* b = owned(build("3 1 2"));
  Cell* s = owned(str("abc"));
  // The cases run in order on the same block and string, so each one sees the changes made by the
  // earlier ones; only the events are checked, not the contents.
  const Case cases[] = {
      {[&] { call({*b, integer(1), integer(9)}, [] { actions::poke_star(); }); }, E::poke,
       E::poked},
      {[&] { call({*s, integer(1), Cell{TYPE_CHAR, 0, 'x', 0}}, [] { actions::poke_star(); }); },
       E::poke, E::poked},
      {[&] { call({*b, integer(9)}, [] { actions::append_star(kNo, kNo, kNo); }); },
       E::append, E::appended},
      {[&] { call({*b, integer(9)}, [] { actions::insert_star(kNo, kNo, kNo); }); },
       E::insert, E::inserted},
      {[&] { call({*b}, [] { actions::sort_star(kNo, kNo, kNo, kNo, kNo, kNo, kNo); }); },
       E::sort, E::sorted},
      {[&] { call({*b}, [] { actions::reverse_star(kNo, kNo); }); }, E::reverse, E::reversed},
      {[&] { call({*b}, [] { actions::take_star(kNo, kNo, kNo); }); }, E::take, E::taken},
      {[&] { call({*b}, [] { actions::remove_star(kNo, kNo); }); }, E::remove, E::removed},
      {[&] { call({*s, *str("x")}, [] { actions::change_star(kNo, kNo, kNo); }); }, E::change,
       E::changed},
      {[&] { call({*s}, [] { actions::trim_star(kNo, kNo, kNo, kNo, kNo, kNo); }); }, E::trim,
       E::trimmed},
      {[&] { call({*b}, [] { actions::clear_star(); }); }, E::clear, E::cleared},
  };
  for (const Case& c : cases) {
    reports.clear();
    c.action();
    // Exactly two reports per action: one before the change and one after it, with no repeats.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].event, c.before);
    EXPECT_EQ(reports[1].event, c.after);
  }
  reports.clear();
  call({*build("1 2"), integer(3)}, [] { actions::append_star(kNo, kNo, kNo); });
  EXPECT_TRUE(reports.empty());  // not owned
}

TEST_F(SeriesOwnerTest, EventNames) {
  // The names follow the enum spelling with underscores turned into hyphens: put_ed becomes
  // "put-ed".
  EXPECT_STREQ(owner::event_name(owner::Event::clear), "clear");
  EXPECT_STREQ(owner::event_name(owner::Event::swaped), "swaped");
  EXPECT_STREQ(owner::event_name(owner::Event::put_ed), "put-ed");
  EXPECT_STREQ(owner::event_name(owner::Event::lowercase), "lowercase");
  EXPECT_STREQ(owner::event_name(owner::Event::poked), "poked");
}

TEST_F(SeriesOwnerTest, CaseChangesWithPart) {
  // The string ends with a non-ASCII character in two UTF-8 bytes; after the whole string is
  // uppercased, its unit width becomes 2.
  Cell* s = owned(str("abc\xC3\xBF"));
  Cell* args = stack::push(s);
  const Cell two = integer(2);
  stack::push(&two);
  // Argument index 1 is the /part value 2, so only "ab" is uppercased, and the single uppercase
  // report carries part 2.
  case_values::change(args, 1, true);
  EXPECT_EQ(text(*args), "ABc\xC3\xBF");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].event, owner::Event::uppercase);
  EXPECT_EQ(reports[0].part, 2);
  // An index of -1 means no /part, so the whole string changes, the non-ASCII character included.
  case_values::change(args, -1, true);
  EXPECT_EQ(text(*args), "ABC\xC5\xB8");
  EXPECT_EQ(unit_of(*args), 2u);
  const Cell other = *str("x");
  // A string! at argument 2 used as /part raises invalid_refine_arg.
  stack::push(&other);
  EXPECT_TRUE(raises([&] { case_values::change(args, 2, false); }, ErrorCategory::script,
                     script_error::invalid_refine_arg));
  const Cell q = character('q');
  Cell* c = stack::push(&q);
  // A char! is changed in its own data2 field, from 'q' to 'Q', with no series involved.
  case_values::change(c, -1, true);
  EXPECT_EQ(c->data2, static_cast<u32>('Q'));
}

}  // namespace
}  // namespace zel::test

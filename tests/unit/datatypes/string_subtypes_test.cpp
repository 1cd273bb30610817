// tag!, email!, ref! and handle!: literal forms, the email path selectors and handle
// comparison.
#include "datatypes/action_entries.h"
#include "datatypes/handle.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using StringSubtypesTest = Values;

// Retags a fresh string cell as the given type and answers that cell.
Cell* typed(const char* text, u32 type) { return cell::set_type(str(text), type); }

// The selector is pushed so the path walker gets a stack cell; get is true and no value is passed.
Cell path_get(Cell* email, Cell selector) {
  Cell* s = stack::push(&selector);
  return *actions::eval_path(email, s, nullptr, EvalPathArgs{.index = 0, .get = true});
}

// tag! molds and forms with angle brackets, email! plainly, and ref! molds with a leading @ but
// forms bare.
TEST_F(StringSubtypesTest, LiteralForms) {
  struct Case {
    const char* text;
    u32 type;
    const char* molded;
    const char* formed;
  };
  const Case cases[] = {
      {"a href", TYPE_TAG, "<a href>", "<a href>"},
      {"me@here.net", TYPE_EMAIL, "me@here.net", "me@here.net"},
      {"abc", TYPE_REF, "@abc", "abc"},
  };
  for (const Case& c : cases) {
    Cell* v = typed(c.text, c.type);
    EXPECT_EQ(mold(*v), c.molded);
    EXPECT_EQ(form(*v), c.formed);
  }
  Cell* tag = typed("a href", TYPE_TAG);
  // The length of a tag! counts only its text, 6, not the brackets.
  EXPECT_EQ(actions::length_q(tag), 6);
}

TEST_F(StringSubtypesTest, EmailUserAndHost) {
  Cell* email = typed("name@host.org", TYPE_EMAIL);
  EXPECT_EQ(text(path_get(email, word("user"))), "name");
  // Selector words match case-insensitively.
  EXPECT_EQ(text(path_get(email, word("HOST"))), "host.org");
  Cell* other = str("example.com");
  const Cell host_word = word("host");
  // Passing a value instead of reading sets the field in place: the host text after the @ is
  // replaced.
  actions::eval_path(email, stack::push(&host_word), other, EvalPathArgs{.index = 0});
  EXPECT_EQ(text(*email), "name@example.com");
  Cell* user = str("me");
  const Cell user_word = word("user");
  actions::eval_path(email, stack::push(&user_word), user, EvalPathArgs{.index = 0});
  EXPECT_EQ(text(*email), "me@example.com");

  // Without an @ the whole text is the user and the host is empty.
  Cell* bare = typed("nobody", TYPE_EMAIL);
  EXPECT_EQ(text(path_get(bare, word("user"))), "nobody");
  EXPECT_EQ(text(path_get(bare, word("host"))), "");
  // An integer selector picks the character at that 1-based position.
  const Cell first = path_get(bare, integer(1));
  EXPECT_EQ(type_of(&first), TYPE_CHAR);
  EXPECT_EQ(first.data2, static_cast<u32>('n'));
  EXPECT_TRUE(raises([&] { path_get(bare, word("domain")); }, ErrorCategory::script,
                     script_error::invalid_path));
}

// A handle forms as eight hex digits with an h suffix; plain mold gives only the type name, while
// the all form adds the value and its kind word, which a null handle lacks.
TEST_F(StringSubtypesTest, HandleFormsMoldsAndCompares) {
  Cell* h = handle::push(255, handle::window);
  EXPECT_EQ(form(*h), "000000FFh");
  EXPECT_EQ(mold(*h), "handle!");
  EXPECT_EQ(mold(*h, false, true), "#[handle! 000000FFh window]");
  Cell* null = handle::push_null();
  EXPECT_EQ(mold(*null, false, true), "#[handle! 00000000h]");
  Cell* same_value = handle::push(255, handle::font);
  // Comparison ignores the kind: 255 as a window and as a font are equal.
  EXPECT_EQ(handle::compare(h, same_value, actions::EQUAL), 0);
  Cell* lower = handle::push(-1, handle::fd);
  // Values compare as signed numbers, so -1 orders before 255.
  EXPECT_EQ(handle::compare(lower, h, actions::LESSER), -1);
  Cell i = integer(255);
  // Against an integer! of the same value, EQUAL answers 1, not 0.
  EXPECT_EQ(handle::compare(h, &i, actions::EQUAL), 1);
  EXPECT_EQ(h->data3, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace zel::test

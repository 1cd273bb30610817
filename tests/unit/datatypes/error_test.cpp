// Error values: the catalog walked entry by entry, making errors from codes, blocks and strings,
// the exact report texts, the fallback for broken errors, and errors in flight from `fire`.
#include <string>

#include "datatypes/symbol.h"
#include "runtime/collector.h"
#include "runtime/symbols.h"
#include "word_fixture.h"

namespace zel::test {

using ErrorTest = Words;

namespace {

// The symbol id in the word's data2 is looked up for its text. The length it reports is not used.
std::string name_of(const Cell* word) {
  i32 length = 0;
  return symbol_table::name(static_cast<i32>(word->data2), &length);
}

// The spec is pushed so error::make reads it from the stack. nullptr means no prototype error.
Cell* make_error(Cell spec) {
  Cell* s = stack::push(&spec);
  return error::make(nullptr, s, TYPE_ERROR);
}

// The message an entry gives when arg1, arg2 and arg3 are the words a1, a2 and a3.
std::string expected_message(const error_catalog::Entry& e) {
  // Parts end at the first empty one. A part naming arg1..arg3, with or without a leading colon,
  // becomes a1..a3. Any other part is copied as is, colon included. For example, ":arg1" "has"
  // "no" "value" becomes "a1 has no value".
  std::string out;
  for (const std::string_view part : e.parts) {
    if (part.empty()) break;
    if (!out.empty()) out += ' ';
    const std::string_view name = part.starts_with(':') ? part.substr(1) : part;
    const bool argument = name.size() == 4 && name.starts_with("arg");
    if (argument) {
      out += 'a';
      out += name[3];
    } else {
      out += part;
    }
  }
  return out;
}

}  // namespace

TEST_F(ErrorTest, EveryCatalogEntryMakesItsError) {
  // Codes are category * 100 plus the entry's position within its category, in catalog order; the
  // third entry of category 3 would be 302.
  int position[error_catalog::kCategories] = {};
  for (const error_catalog::Entry& entry : error_catalog::kEntries) {
    const int category = static_cast<int>(entry.category);
    const int code = category * 100 + position[category]++;
    Cell* e = make_error(integer(code));
    EXPECT_EQ(static_cast<i32>(error::field(e, error::CODE)->data2), code);
    EXPECT_EQ(name_of(error::field(e, error::TYPE)), error_catalog::kCategoryNames[category]);
    EXPECT_EQ(name_of(error::field(e, error::ID)), entry.id);
    // The arguments are set to the global words a1..a3 so the expected text can name them. Only
    // the report's first line is compared.
    if (entry.category == ErrorCategory::user) continue;  // its message is its argument
    const char* args[3] = {"a1", "a2", "a3"};
    for (int i = 0; i < 3; ++i) {
      *error::field(e, static_cast<error::Field>(error::ARG1 + i)) = global(args[i]);
    }
    const std::string report = form(*e);
    const std::string first_line = report.substr(0, report.find('\n'));
    EXPECT_EQ(first_line, "*** " + std::string(error_catalog::kTitles[category]) + ": " +
                              expected_message(entry))
        << code;
  }
}

TEST_F(ErrorTest, CodesOfKnownIds) {
  const struct {
    i32 code;
    const char* category;
    const char* id;
  } cases[] = {{300, "script", "no-value"},       {305, "script", "expect-arg"},
               {400, "math", "zero-divide"},      {402, "math", "positive"},
               {904, "internal", "stack-overflow"}, {913, "internal", "deprecated"}};
  for (const auto& c : cases) {
    Cell* e = make_error(integer(c.code));
    EXPECT_EQ(name_of(error::field(e, error::TYPE)), c.category);
    EXPECT_EQ(name_of(error::field(e, error::ID)), c.id);
  }
  // 199 and 600 lie outside every category's block of codes, as do -1 and 9999.
  for (const i32 bad : {9999, -1, 199, 600}) {
    EXPECT_TRUE(raises([&] { make_error(integer(bad)); }, ErrorCategory::script,
                       script_error::out_of_range))
        << bad;
  }
}

TEST_F(ErrorTest, MakeFromBlocksAndStrings) {
  // A block spec is a category word followed by an id word. An unknown id or category, or a
  // missing id, is invalid_spec_field. A non-word id is invalid_arg, and a block starting with an
  // integer is an internal invalid_error.
  Cell* e = error::make(nullptr, blk({word("math"), word("zero-divide")}), TYPE_ERROR);
  EXPECT_EQ(error::field(e, error::CODE)->data2, 400u);
  EXPECT_TRUE(raises([&] { error::make(nullptr, blk({word("math"), word("nonsense")}), 0); },
                     ErrorCategory::script, script_error::invalid_spec_field));
  EXPECT_TRUE(raises([&] { error::make(nullptr, blk({word("oops"), word("x")}), 0); },
                     ErrorCategory::script, script_error::invalid_spec_field));
  EXPECT_TRUE(raises([&] { error::make(nullptr, blk({word("math")}), 0); },
                     ErrorCategory::script, script_error::invalid_spec_field));
  EXPECT_TRUE(raises([&] { error::make(nullptr, blk({word("math"), integer(1)}), 0); },
                     ErrorCategory::script, script_error::invalid_arg));
  EXPECT_TRUE(raises([&] { error::make(nullptr, blk({integer(1)}), 0); },
                     ErrorCategory::internal, internal_error::invalid_error));
  EXPECT_TRUE(raises([&] { make_error(logic(true)); }, ErrorCategory::script,
                     script_error::bad_make_arg));
  // A string spec makes a user error whose message is the string.
  Cell* user = error::make(nullptr, str("something broke"), TYPE_ERROR);
  EXPECT_EQ(form(*user), "*** User Error: something broke\n*** Where: ???\n*** Near : none");
}

TEST_F(ErrorTest, ReportTexts) {
  const Cell foo = global("foo");
  Cell* e = error::create_at(ErrorCategory::script, script_error::no_value, &foo, nullptr,
                             nullptr);
  EXPECT_EQ(form(*e), "*** Script Error: foo has no value\n*** Where: ???\n*** Near : none");
  const Cell where = global("print");
  error::set_where(e, &where);
  Cell* near = blk({global("this-is-a-rather-long-word"), global("followed-by-more-words"),
                    integer(12345)});
  *error::field(e, error::NEAR) = *near;
  // The near block is formed and cut to 40 characters: 26 for the first word, 1 for the space and
  // 13 for the start of the second.
  EXPECT_EQ(form(*e),
            "*** Script Error: foo has no value\n*** Where: print\n"
            "*** Near : this-is-a-rather-long-word followed-by-m");
  Cell* math = make_error(integer(400));
  EXPECT_EQ(mold(*math),
            "make error! [\n    code: 400\n    type: 'math\n    id: 'zero-divide\n"
            "    arg1: none\n    arg2: none\n    arg3: none\n    near: none\n"
            "    where: none\n    stack: none\n    files: none\n]");
  // The fourth mold argument writes all fields on one line instead of one per line with a
  // four-space indent.
  EXPECT_EQ(mold(*math, false, false, true),
            "make error! [code: 400 type: 'math id: 'zero-divide arg1: none arg2: none "
            "arg3: none near: none where: none stack: none files: none]");
}

TEST_F(ErrorTest, BrokenIdsFallBackToInvalidError) {
  // An id or type that does not resolve falls back to an internal invalid-error report that names
  // the bad value.
  Cell* e = make_error(integer(300));
  *error::field(e, error::ID) = global("bogus");
  EXPECT_EQ(form(*e).substr(0, form(*e).find('\n')),
            "*** Internal Error: invalid error object field value: bogus");
  Cell* t = make_error(integer(300));
  *error::field(t, error::TYPE) = integer(7);
  EXPECT_EQ(form(*t).substr(0, form(*t).find('\n')),
            "*** Internal Error: invalid error object field value: 7");
}

TEST_F(ErrorTest, FiredErrorsAreValuesThatSurviveCollection) {
  const Cell name = global("my-native");
  // Marks a native named my-native on the stack, which the fired error's report shows as Where.
  stack::mark_native(&name);
  try {
    const Cell foo = global("foo");
    const Cell n = integer(3);
    // fire throws a FiredError. The error value must survive unwinding and a full collection. Its
    // arg3 is none, which shows in the message as "its none argument". The stack field records 1.
    fire(ErrorCategory::script, script_error::expect_arg, &foo, &n);
    FAIL() << "fire returned";
  } catch (const FiredError& e) {
    stack::unwind();
    ASSERT_TRUE(e.error);
    collector::do_cycle();
    EXPECT_EQ(e.category, ErrorCategory::script);
    EXPECT_EQ(e.id, script_error::expect_arg);
    const Cell value = *e.error->value();
    EXPECT_EQ(type_of(&value), TYPE_ERROR);
    EXPECT_EQ(form(value),
              "*** Script Error: foo does not allow 3 for its none argument\n"
              "*** Where: my-native\n*** Near : none");
    EXPECT_EQ(error::field(&value, error::STACK)->data2, 1u);
  }
}

}  // namespace zel::test

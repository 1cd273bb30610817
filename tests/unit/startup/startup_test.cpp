// Start-up as `zel` runs it: the runtime and the boot environment, then the system object's
// fields read back through paths evaluated by the interpreter.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "datatypes/string_utf8.h"
#include "evaluator/action_entries.h"
#include "evaluator/interpreter.h"
#include "evaluator/stack.h"
#include "runtime/collector.h"
#include "runtime/process_record.h"
#include "runtime/symbols.h"
#include "startup/boot_load.h"
#include "startup/start.h"

namespace zel::test {
namespace {

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zel-startup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    const char* old = getenv("APPDATA");
    had_appdata_ = old != nullptr;
    if (old) old_appdata_ = old;
    setenv("APPDATA", home_.c_str(), 1);
    static char program[] = "zel";
    static char script[] = "script.zel";
    static char spaced[] = "a b";
    static char* argv[] = {program, script, spaced, nullptr};
    runtime::get_cmdline_args(3, argv);
    startup::boot();
  }
  void TearDown() override {
    collector::state.active = false;
    if (had_appdata_) {
      setenv("APPDATA", old_appdata_.c_str(), 1);
    } else {
      unsetenv("APPDATA");
    }
    rmdir((home_ + "/.zel").c_str());
    rmdir(home_.c_str());
  }

  // The value of the Zel expression, molded.
  static std::string eval_mold(const char* source) {
    const Cell value = eval(source);
    const Cell word{TYPE_WORD, 0, 0, 0};
    stack::mark_native(&word);
    stack::push(&value);
    actions::mold_star(-1, -1, -1, -1);
    const std::string text = string_utf8::of(stack::arguments());
    stack::unwind();
    return text;
  }

  static Cell eval(const char* source) {
    const std::string text(source);
    Cell* block = boot_load::push_text(reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<unsigned>(text.size()));
    const Cell word{TYPE_WORD, 0, 0, 0};
    stack::mark_native(&word);
    interpreter::eval_block(block, true);
    const Cell result = *stack::arguments();
    stack::unwind();
    stack::pop(1);
    return result;
  }

  static u32 eval_type(const char* source) {
    const Cell value = eval(source);
    return type_of(&value);
  }

  std::string home_;
  std::string old_appdata_;
  bool had_appdata_ = false;
};

struct Field {
  const char* path;
  const char* mold;
};

TEST_F(Startup, SystemTopLevelVersionBuildPlatformAndRegistries) {
  const Field fields[] = {
      {"length? reflect system 'words", "19"},
      {"pick reflect system 'words 1", "version"},
      {"pick reflect system 'words 19", "tools"},
      {"system/version", "0.1.0"},
      {"system/platform", "Linux"},
      {"length? reflect system/build/config 'words", "48"},
      {"system/build/config/OS", "Linux"},
      {"system/build/config/GUI-engine", "terminal"},
      {"system/build/config/modules", "[JSON CSV View]"},
      {"system/modules", "[]"},
      {"system/schemes", "[]"},
      {"reflect system/ports 'words", "[]"},
      {"length? reflect system/console 'words", "25"},
      {"same? system/console/prompt system/console/def-prompt", "true"},
      {"system/console/mode", "mono"},
      {"select/only system/console/delimiter-map paren!", "#\"(\""},
      {"system/view", "none"},
      {"system/reactivity", "none"},
      {"system/tools", "none"},
      {"length? reflect system/standard/header 'words", "20"},
      {"system/standard/header/Owner", "none"},
      {"reflect system/standard/error 'words",
       "[code type id arg1 arg2 arg3 near where stack files]"},
  };
  for (const Field& f : fields) EXPECT_EQ(eval_mold(f.path), f.mold) << f.path;
  EXPECT_EQ(eval_type("system/build/date"), TYPE_DATE);
}

TEST_F(Startup, WordsAndCatalog) {
  const Field fields[] = {
      {"system/words/pi", "3.141592653589793"},
      {"system/words/aqua", "40.100.130"},
      {"system/catalog/errors/math/code", "400"},
      {"system/catalog/errors/internal/type", "\"Internal Error\""},
      {"system/catalog/accessors/pair!", "[x y]"},
      {"system/catalog/natives", "none"},
  };
  for (const Field& f : fields) EXPECT_EQ(eval_mold(f.path), f.mold) << f.path;
  EXPECT_EQ(eval_type("system/words"), TYPE_OBJECT);
  // A global word set after start-up is seen through system/words.
  EXPECT_EQ(eval_mold("answer: 42 system/words/answer"), "42");
}

TEST_F(Startup, StateOptionsAndArguments) {
  const Field fields[] = {
      {"system/state/interpreted?", "true"},
      {"system/state/last-error", "none"},
      {"system/state/stack-trace", "1"},
      {"system/state/source-files", "[]"},
      {"system/state/callbacks/bits", "0"},
      {"system/state/callbacks/port?", "false"},
      {"system/options/binary-base", "16"},
      {"system/options/decimal-digits", "15"},
      {"system/options/money-digits", "2"},
      {"system/options/quiet", "false"},
      {"system/options/float/pretty?", "true"},
      {"system/options/float/full?", "false"},
      {"system/options/boot", "\"zel\""},
      {"system/options/args", "[\"script.zel\" \"a b\"]"},
      {"system/script/args", "{script.zel \"a b\"}"},
      {"system/script/header/Title", "\"Zel command-line console\""},
  };
  for (const Field& f : fields) EXPECT_EQ(eval_mold(f.path), f.mold) << f.path;
  EXPECT_EQ(eval_mold("system/options/cache"), "%" + home_ + "/.zel/");
  struct stat st{};
  ASSERT_EQ(stat((home_ + "/.zel").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string dir = std::string(cwd) == "/" ? "/" : std::string(cwd) + "/";
  EXPECT_EQ(eval_mold("system/options/path"), "%" + dir);
}

TEST_F(Startup, LocaleAndLexerSettings) {
  const Field fields[] = {
      {"length? system/locale/currencies/list", "170"},
      {"pick system/locale/currencies/list 1", "AED"},
      {"pick system/locale/currencies/list 14", "BTC"},
      {"pick system/locale/currencies/list 170", "ZMW"},
      {"pick system/locale/months 12", "\"December\""},
      {"pick system/locale/days 1", "\"Monday\""},
      {"length? system/locale/days", "7"},
      {"system/locale/language*", "none"},
      {"length? system/lexer/exit-states", "34"},
      {"pick system/lexer/exit-states 1", "eof"},
      {"pick system/lexer/exit-states 34", "ref!"},
      {"system/lexer/err-pos", "none"},
  };
  for (const Field& f : fields) EXPECT_EQ(eval_mold(f.path), f.mold) << f.path;
  EXPECT_EQ(eval_type("pick system/lexer/exit-states 2"), TYPE_DATATYPE);
  EXPECT_EQ(eval_type(":system/lexer/trapper"), TYPE_FUNCTION);
}

TEST_F(Startup, BaseValuesConstantsColoursAndOperators) {
  const Field fields[] = {
      {"reduce [none true false yes on no off]", "[none true false true true false false]"},
      {"reduce [tab newline space null]", "[#\"^-\" #\"^/\" #\" \" #\"^@\"]"},
      {"crlf", "\"^M^/\""},
      {"pi", "3.141592653589793"},
      {"reduce [zel glass yellow]", "[255.0.0 0.0.0.255 255.255.0]"},
      {"1 + 2 * 3", "9"},
      {"reduce [2 ** 3 7 % 4 1 < 2 2 <> 2 3 >= 3]", "[8 3 true false true]"},
      {"number!", "make typeset! [integer! float! percent!]"},
  };
  for (const Field& f : fields) EXPECT_EQ(eval_mold(f.path), f.mold) << f.path;
}

TEST_F(Startup, DatatypeNamesAreTheFirstSymbolsAndTheCollectorIsOn) {
  i32 length = 0;
  EXPECT_STREQ(symbol_table::name(1, &length), "datatype!");
  EXPECT_TRUE(collector::state.active);
  EXPECT_EQ(eval_mold("integer!"), "integer!");
  EXPECT_EQ(eval_mold("none"), "none");
}

}  // namespace
}  // namespace zel::test

// Start-up as `zel` runs it: the runtime and the boot environment, then the system object's
// fields read back through paths evaluated by the interpreter.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/memory.h"
#include "runtime/symbols.h"
#include "runtime/tracked_heap.h"
#include "startup/runtime_init.h"
#include "tests/unit/booted_fixture.h"

namespace zel::test {
namespace {

class Startup : public Booted {
 protected:
  std::vector<std::string> arguments() const override { return {"zel", "script.zel", "a b"}; }

  static u32 eval_type(const char* source) {
    const Cell value = eval(source);
    return type_of(&value);
  }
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
      {"words-of system/view",
       "[screens event-port metrics fonts platform VID handlers evt-names capture-events awake "
       "on-change* capturing? auto-sync? debug? silent? GPU?]"},
      {"reflect system/reactivity 'words",
       "[relations queue eat-events? debug? types! not-safe! add-relation identify-sources eval "
       "eval-reaction pending? check]"},
      {"length? words-of system/tools", "18"},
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

// After cleanup the runtime holds nothing: no frame of the memory manager (fixed buffers such
// as the stacks included) and no tracked heap block. It ends the runtime, so it runs in a child.
TEST_F(Startup, CleanupGivesBackEveryFrameAndHeapBlock) {
  ASSERT_NE(memory::record.fixed_frame_head, 0u);
  ASSERT_NE(runtime::tracked_list().first, nullptr);
  ::testing::FLAGS_gtest_death_test_style = "fast";
  EXPECT_EXIT(
      {
        runtime::cleanup();
        const MemoryRecord& r = memory::record;
        const bool empty = r.total == 0 && r.node_frame_head == 0 && r.series_frame_head == 0 &&
                           r.big_frame_head == 0 && r.fixed_frame_head == 0 &&
                           runtime::tracked_list().first == nullptr;
        std::_Exit(empty ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zel::test

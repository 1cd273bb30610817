// The host natives but call and checksum, through the interpreter: compression round trips and
// invalid data, the environment, the clock, waiting, local paths and the collector switch.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "datatypes/calendar.h"
#include "datatypes/float.h"
#include "datatypes/map.h"
#include "host_natives_fixture.h"
#include "platform/environment.h"
#include "runtime/collector.h"

namespace zel::test {
namespace {

using Host = HostNatives;

// The 200 lines cycle through only seven variants, so the text is repetitive enough that every
// method must shrink it and then restore it byte for byte.
TEST_F(Host, CompressRoundTripsInEachMethod) {
  std::string input;
  for (int k = 0; k < 200; ++k) input += "line " + std::to_string(k % 7) + " \xC3\xA9\n";
  struct Case {
    const char* method;
    const char* magic;  // how the stream starts
  };
  // deflate has no fixed start to check, so only zlib and gzip have their first bytes tested.
  const Case cases[] = {{"zlib", "\x78\x01"}, {"deflate", ""}, {"gzip", "\x1F\x8B"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // The set-word stores the result in the global packed, so later blocks can refer to it as the
    // word packed.
    run({sw("packed"), w("compress"), s(input), lw(c.method)});
    const Cell packed = read(global("packed"));
    ASSERT_EQ(type(packed), TYPE_BINARY);
    // rfind(magic, 0) can only return 0 when the stream begins with the prefix.
    EXPECT_EQ(bytes(packed).rfind(c.magic, 0), 0u);
    EXPECT_LT(bytes(packed).size(), input.size());
    EXPECT_EQ(bytes(run({w("decompress"), w("packed"), lw(c.method)})), input);
    // a size hint, too small or too large, changes nothing
    for (i32 hint : {1, 100000}) {
      // A hint of 1 is below the output size and 100000 is above it; in both cases the result must
      // equal the input.
      const Cell sized =
          run({path({w("decompress"), w("size")}), w("packed"), lw(c.method), i(hint)});
      EXPECT_EQ(bytes(sized), input);
    }
  }
  // compress takes the empty binary and the first gzip, and decompress takes the second, so the
  // empty input must survive a full round trip.
  EXPECT_EQ(bytes(run({w("decompress"), w("compress"), bin(""), lw("gzip"), lw("gzip")})), "");
}

TEST_F(Host, CompressionErrors) {
  for (const char* method : {"zlib", "deflate", "gzip"}) {
    SCOPED_TRACE(method);
    // Each method must reject bytes that are not a valid stream of its kind with invalid-data
    // rather than return a partial result.
    EXPECT_TRUE(raises(
        [&] {
          run({w("decompress"), bin("\xFF\xFF\xFF garbage"), lw(method)});
        },
        ErrorCategory::script, script_error::invalid_data));
  }
  EXPECT_TRUE(raises([] { run({w("compress"), s("abc"), lw("crush")}); },
                     ErrorCategory::script, script_error::invalid_arg));
  // A string is not accepted as packed data; this is the native's own guard, because the spec sets
  // no types.
  EXPECT_TRUE(raises([] { run({w("decompress"), s("abc"), lw("zlib")}); },
                     ErrorCategory::script, script_error::expect_arg));
}

TEST_F(Host, EnvironmentSetGetAndList) {
  const Cell set = run({w("set-env"), s("ZEL_HOST_NATIVES_T"), s("v\xC3\xA9")});
  EXPECT_EQ(text(set), "v\xC3\xA9");
  EXPECT_EQ(text(run({w("get-env"), s("ZEL_HOST_NATIVES_T")})), "v\xC3\xA9");
  // A lit-word names the variable just as a string does.
  EXPECT_EQ(text(run({w("get-env"), lw("ZEL_HOST_NATIVES_T")})), "v\xC3\xA9");
  run({w("set-env"), lw("ZEL_HOST_NATIVES_E"), s("")});
  // A variable set to the empty string reads back as an empty string!, not as none.
  EXPECT_EQ(type(run({w("get-env"), s("ZEL_HOST_NATIVES_E")})), TYPE_STRING);  // empty, not none

  const Cell listed = run({w("list-env")});
  // Pushing the map onto the value stack gives the writable Cell* that map::find_value searches.
  Cell* env = stack::push(&listed);
  ASSERT_EQ(type(*env), TYPE_MAP);
  Cell* key = str("ZEL_HOST_NATIVES_T");
  const Cell* value = map::find_value(env, key, 2);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(text(*value), "v\xC3\xA9");

  // Setting none removes the variable, so a later get-env answers none, the same as for a name
  // that was never set.
  run({w("set-env"), s("ZEL_HOST_NATIVES_T"), none()});
  EXPECT_EQ(type(run({w("get-env"), s("ZEL_HOST_NATIVES_T")})), TYPE_NONE);
  EXPECT_EQ(type(run({w("get-env"), s("ZEL_HOST_NATIVES_NEVER_SET")})), TYPE_NONE);
  // a name the host refuses is an error, not a silent success
  EXPECT_TRUE(raises([] { run({w("set-env"), s("A=B"), s("x")}); }, ErrorCategory::script,
                     script_error::invalid_arg));
  // Removes the empty variable directly so it does not carry over into later tests.
  platform::set_env("ZEL_HOST_NATIVES_E", nullptr);
}

TEST_F(Host, NowAndItsFields) {
  // The expected fields come from the C library's local time, read just before each now call.
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  const Cell full = run({w("now")});
  ASSERT_EQ(type(full), TYPE_DATE);
  EXPECT_TRUE(date::has_time_q(full.data1));
  EXPECT_EQ(date::year_of(full.data1), local.tm_year + 1900);
  EXPECT_EQ(static_cast<i32>(run({path({w("now"), w("year")})}).data2), local.tm_year + 1900);
  EXPECT_EQ(static_cast<i32>(run({path({w("now"), w("month")})}).data2), local.tm_mon + 1);
  EXPECT_EQ(static_cast<i32>(run({path({w("now"), w("day")})}).data2), local.tm_mday);
  EXPECT_EQ(static_cast<i32>(run({path({w("now"), w("yearday")})}).data2), local.tm_yday + 1);
  const i32 weekday = static_cast<i32>(run({path({w("now"), w("weekday")})}).data2);
  // now/weekday counts Monday as 1 and Sunday as 7, while tm_wday counts Sunday as 0, so 0 is
  // mapped to 7.
  EXPECT_EQ(weekday, local.tm_wday == 0 ? 7 : local.tm_wday);

  // now/date returns a date with no time part, zone 0 and a float part of 0.0.
  const Cell day = run({path({w("now"), w("date")})});
  ASSERT_EQ(type(day), TYPE_DATE);
  EXPECT_FALSE(date::has_time_q(day.data1));
  EXPECT_EQ(date::zone_of(day.data1), 0u);
  EXPECT_EQ(float_::get(&day), 0.0);

  const Cell utc = run({path({w("now"), w("utc")})});
  EXPECT_EQ(date::zone_of(utc.data1), 0u);
  // /time with /precise returns a time! of seconds within one day, from 0 up to but not including
  // 86400.
  const Cell time = run({path({w("now"), w("time"), w("precise")})});
  ASSERT_EQ(type(time), TYPE_TIME);
  EXPECT_GE(float_::get(&time), 0.0);
  EXPECT_LT(float_::get(&time), 86400.0);
  EXPECT_EQ(type(run({path({w("now"), w("zone")})})), TYPE_TIME);

  // Two field refinements together are refused, /precise cannot be combined with a field such as
  // /year, and /date cannot take /precise.
  EXPECT_TRUE(raises(
      [] {
        run({path({w("now"), w("year"), w("month")})});
      },
      ErrorCategory::script, script_error::bad_refines));
  EXPECT_TRUE(raises(
      [] {
        run({path({w("now"), w("time"), w("precise"), w("year")})});
      },
      ErrorCategory::script, script_error::bad_refines));
  EXPECT_TRUE(raises(
      [] {
        run({path({w("now"), w("date"), w("precise")})});
      },
      ErrorCategory::script, script_error::bad_refines));
}

TEST_F(Host, WaitTakesSecondsAndRefusesOtherValues) {
  Cell quarter{};
  // 0.02 seconds keeps the test short while still passing a decimal number of seconds.
  float_::make_at(&quarter, 0.02);
  EXPECT_EQ(type(run({w("wait"), quarter})), TYPE_NONE);
  EXPECT_EQ(type(run({w("wait"), i(0)})), TYPE_NONE);
  Cell time = quarter;
  // The same cell retyped as time! must also be accepted as a duration.
  cell::set_type(&time, TYPE_TIME);
  EXPECT_EQ(type(run({w("wait"), time})), TYPE_NONE);
  // A block and none both fail the native's own check with invalid-arg.
  EXPECT_TRUE(raises([] { run({w("wait"), *code({})}); }, ErrorCategory::script,
                     script_error::invalid_arg));
  EXPECT_TRUE(raises([] { run({w("wait"), none()}); }, ErrorCategory::script,
                     script_error::invalid_arg));
}

TEST_F(Host, ToLocalFileKeepsPosixPathsAndFullAddsTheCurrentDirectory) {
  const Cell relative = run({w("to-local-file"), typed("a/b c", TYPE_FILE)});
  ASSERT_EQ(type(relative), TYPE_STRING);
  EXPECT_EQ(text(relative), "a/b c");
  // With /full an absolute path gets no directory prefix.
  EXPECT_EQ(text(run({path({w("to-local-file"), w("full")}), typed("/x/y", TYPE_FILE)})),
            "/x/y");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  std::string expected = cwd;
  // The slash is added unless the working directory already ends with one, as the root directory
  // does.
  if (expected.back() != '/') expected += '/';
  // A string is accepted as a file, and its backslash is kept as an ordinary character rather than
  // read as a separator.
  EXPECT_EQ(text(run({path({w("to-local-file"), w("full")}), s("a\\b")})), expected + "a\\b");
}

// The opener found first on the search path records the argument it was given.
TEST_F(Host, BrowseHandsTheTargetToTheOpener) {
  namespace fs = std::filesystem;
  // The process id keeps the directory apart from other test runs sharing the temp directory.
  const fs::path dir = fs::temp_directory_path() / ("zel_browse_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path seen = dir / "seen";
  // The stub writes its first argument to a .part file and then renames it, so the polling loop
  // never reads a half-written result.
  std::ofstream(dir / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << seen.string()
                                  << ".part\" && mv \"" << seen.string() << ".part\" \""
                                  << seen.string() << "\"\n";
  // owner_all makes the stub executable, so it can be found and run from PATH.
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);
  const Cell r = run({w("browse"), typed("-docs/a b.html", TYPE_FILE)});
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(type(r), TYPE_UNSET);
  // The file may appear only after browse has returned, so the test polls for up to 500 times 10
  // ms, about five seconds.
  for (int k = 0; k < 500 && !fs::exists(seen); ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::stringstream argument;
  argument << std::ifstream(seen).rdbuf();
  // The relative file reaches the opener as ./-docs/a b.html, so the argument no longer starts
  // with a dash, and its space stays inside the single argument.
  EXPECT_EQ(argument.str(), "./-docs/a b.html");
  fs::remove_all(dir);
  // A plain string is not a file, so browse refuses it.
  EXPECT_TRUE(raises([] { run({w("browse"), s("x")}); }, ErrorCategory::script,
                     script_error::expect_arg));
}

TEST_F(Host, RecycleRunsACycleEvenWhenSwitchedOff) {
  // /off only clears the active flag.
  EXPECT_EQ(type(run({path({w("recycle"), w("off")})})), TYPE_UNSET);
  EXPECT_FALSE(collector::state.active);
  const u32 cycles = collector::state.stats.cycles;
  // A plain recycle still runs exactly one cycle while the collector is switched off and returns a
  // positive integer.
  const Cell in_use = run({w("recycle")});
  ASSERT_EQ(type(in_use), TYPE_INTEGER);
  EXPECT_GT(static_cast<i32>(in_use.data2), 0);
  EXPECT_EQ(collector::state.stats.cycles, cycles + 1);
  EXPECT_EQ(type(run({path({w("recycle"), w("on")})})), TYPE_UNSET);
  EXPECT_TRUE(collector::state.active);
}

}  // namespace
}  // namespace zel::test

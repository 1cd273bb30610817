// Hook lists (order, growth, removal) and what the raw printers receive from the low-level
// printers, with the output on a pipe.
#include "runtime/print_hooks.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/output_channel.h"
#include "runtime/typed_print.h"

namespace zel {
namespace {

// Each value printer called appends its template number, so the vector shows which hooks ran and
// in what order.
std::vector<int> value_calls;
// Each raw printer call appends its bytes and then '|' when the flag is 0 or '!' otherwise;
// "n=|-7|" therefore records two calls, both with flag 0.
std::string raw_bytes;

template <int N>
void value_printer(const output::Text&, bool) { value_calls.push_back(N); }

void raw_printer(const char* bytes, std::size_t length, i32 flag) {
  raw_bytes.append(bytes, length);
  raw_bytes += flag == 0 ? '|' : '!';
}

class PrintHooks : public ::testing::Test {
 protected:
  // After SetUp both hook lists are empty, as the first test checks, and the globals are cleared
  // because they outlive each test.
  void SetUp() override {
    output::init();
    output::remove_hooks(output::console_print, nullptr);
    value_calls.clear();
    raw_bytes.clear();
  }
  // Calls init again so later tests start from init's hook lists, not the ones a test left behind.
  void TearDown() override { output::init(); }
};

// Copies only the used part of the value hook list (its first count entries) so it can be compared
// as a whole.
std::vector<output::ValuePrinter> entries() {
  const auto& list = output::value_hooks();
  return {list.entries, list.entries + list.count};
}

TEST_F(PrintHooks, ListsKeepOrderGrowAndRemove) {
  EXPECT_EQ(output::value_hooks().capacity, 5u);
  // Passing null for both printers adds nothing to either list.
  output::add_hooks(nullptr, nullptr);
  EXPECT_EQ(output::value_hooks().count, 0u);
  EXPECT_EQ(output::raw_hooks().count, 0u);

  output::add_hooks(value_printer<1>, nullptr);
  output::add_hooks(value_printer<2>, nullptr);
  output::add_hooks(value_printer<3>, nullptr);
  output::add_hooks(value_printer<4>, nullptr);
  output::add_hooks(value_printer<5>, nullptr);
  output::add_hooks(value_printer<6>, nullptr);
  // The sixth hook does not fit in capacity 5, so the list grows to 10.
  EXPECT_EQ(output::value_hooks().capacity, 10u);
  // Removing hook 2 closes the gap and keeps the order of the rest. Removing hook 9, which was
  // never added, changes nothing.
  output::remove_hooks(value_printer<2>, nullptr);
  output::remove_hooks(value_printer<9>, nullptr);
  EXPECT_EQ(entries(), (std::vector<output::ValuePrinter>{value_printer<1>, value_printer<3>,
                                                         value_printer<4>, value_printer<5>,
                                                         value_printer<6>}));
  // The remaining hooks are called in list order.
  output::call_value_hooks({"x", 1, 1}, false);
  EXPECT_EQ(value_calls, (std::vector{1, 3, 4, 5, 6}));
}

TEST_F(PrintHooks, RawPrintersSeeByteStringsAndNumbers) {
  int fds[2];
  // The read end is non-blocking, so the read below returns at once even if nothing was written.
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  platform::init_console_output(fds[1]);

  // With no raw printer registered, the console still receives "n=7", but raw_bytes stays empty.
  runtime::print({runtime::PrintItem::text("n="), runtime::PrintItem::int32(7)});
  EXPECT_EQ(raw_bytes, "") << "no raw printer registered yet";
  output::add_hooks(nullptr, raw_printer);
  runtime::print_line({runtime::PrintItem::text("n="), runtime::PrintItem::int32(-7),
                       runtime::PrintItem::hex(0xAB)});
  output::remove_hooks(nullptr, raw_printer);
  // Each item is passed as its own raw call: text as given, int32 in decimal, hex as eight
  // uppercase digits. The line end comes as a separate "\n" call.
  EXPECT_EQ(raw_bytes, "n=|-7|000000AB|\n|");

  // Output goes back to stdout before the pipe is read, so nothing else lands in the pipe.
  platform::init_console_output(1);
  char written[64] = {};
  const ssize_t n = read(fds[0], written, sizeof written);
  // The console receives the items joined with no separators.
  EXPECT_EQ(std::string(written, n > 0 ? static_cast<std::size_t>(n) : 0), "n=7n=-7000000AB\n");
  close(fds[0]);
  close(fds[1]);
}

// The before notice adds 1 and the after notice adds 100. A total of 202 means two prints were
// each told once before and once after, and the third print was not told.
int notices = 0;

TEST_F(PrintHooks, BackendIsToldBeforeAndAfterEachPrint) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  platform::init_console_output(fds[1]);
  notices = 0;
  output::set_print_notice([] { notices += 1; }, [] { notices += 100; });
  runtime::print({runtime::PrintItem::text("a")});
  // A direct console_print call also triggers both notices.
  output::console_print({"b", 1, 1}, true);
  output::set_print_notice(nullptr, nullptr);
  runtime::print({runtime::PrintItem::text("c")});
  platform::init_console_output(1);
  EXPECT_EQ(notices, 202);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace zel

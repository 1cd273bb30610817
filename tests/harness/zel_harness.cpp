// Test-only harness: starts the process the way zel does, then runs one named scenario so that
// tests can check exit statuses, the runtime-error report and the exact bytes written to a pipe
// or a pseudo-terminal. Not part of the product.
#include <fenv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/fault_signals.h"
#include "platform/output_channel.h"
#include "platform/platform_init.h"
#include "runtime/print_hooks.h"
#include "runtime/process_record.h"
#include "runtime/runtime_errors.h"
#include "runtime/throw.h"
#include "runtime/typed_print.h"

namespace {

using namespace zel;
using runtime::PrintItem;

[[gnu::noinline]] void touch_protected_page() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}

[[gnu::noinline]] int recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == 0) return frame[0];
  return recurse(depth + 1) + frame[0];
}

volatile int dividend = 12345;
volatile int zero_divisor = 0;

__attribute__((no_sanitize("undefined"), noinline)) int divide() {
  const int a = dividend;
  const int divisor = zero_divisor;
  return a / divisor;
}

[[gnu::noinline]] double float_divide(double a, double b) {
  volatile double divisor = b;
  feenableexcept(FE_DIVBYZERO);
  return a / divisor;
}

[[gnu::noinline]] void read_past_file_end() {
  FILE* f = std::tmpfile();
  void* map = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(f), 0);
  std::printf("%d", *static_cast<volatile char*>(map));
}

void fault(std::string_view kind) {
  if (kind == "segv") touch_protected_page();
  if (kind == "stack") std::printf("%d", recurse(1));
  if (kind == "intdiv") std::printf("%d", divide());
  if (kind == "float") std::printf("%f", float_divide(1, 0));
  if (kind == "ill") __builtin_trap();
  if (kind == "bus") read_past_file_end();
}

void restore_hook() {
  static const char kNote[] = "[terminal restored]";
  platform::write_all(platform::output_fd(), kNote, sizeof kNote - 1);
}

[[noreturn]] void wait_for_signal() {
  platform::set_terminal_restore(restore_hook);
  runtime::print_line({PrintItem::text("ready")});
  for (;;) pause();
}

void print_typed() {
  runtime::print({PrintItem::logic(false), PrintItem::logic(true), PrintItem::int32(-42),
                  PrintItem::byte('Z'), PrintItem::float32(1.0f / 3), PrintItem::float64(1.0 / 3),
                  PrintItem::text("caf\xC3\xA9 \x1b[31m"), PrintItem::address(0x12AB),
                  PrintItem::hex(0x12AB)});
  runtime::print_line({PrintItem::text("|")});
}

void print_strings() {
  static const char latin1[] = "caf\xE9 \x1b[31mred\x1b[0m \x1bX";
  static const char16_t ucs2[] = u"\u20AC\x1b[1;31;42mhi\x1b[5;10H";
  static const char32_t ucs4[] = U"\U0001F600\x1b[31m";
  output::call_value_hooks({latin1, sizeof latin1 - 1, 1}, true);
  output::call_value_hooks({ucs2, sizeof ucs2 - 2, 2}, false);
  output::call_value_hooks({ucs4, sizeof ucs4 - 4, 4}, true);
  output::call_value_hooks({latin1, 0, 1}, true);
  output::call_value_hooks({latin1, 3, 3}, false);
}

void print_escapes(const char* text) {
  output::call_value_hooks({text, std::strlen(text), 1}, true);
}

void run(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  const char* arg = argc > 2 ? argv[2] : "0";
  if (command == "error") runtime::error(std::atoi(arg), 0x12AB);
  if (command == "throw") runtime::throw_(static_cast<u32>(std::strtoul(arg, nullptr, 16)));
  if (command == "thread-throw") std::thread([] { runtime::throw_(0x7FFFFFFA); }).join();
  if (command == "fault") fault(arg);
  if (command == "restore-then-fault") {
    platform::set_terminal_restore(restore_hook);
    fault(arg);
  }
  if (command == "wait-for-signal") wait_for_signal();
  if (command == "typed") print_typed();
  if (command == "strings") print_strings();
  if (command == "escapes") print_escapes(arg);
}

}  // namespace

int main(int argc, char** argv) {
  runtime::init_process(argc, argv);
  runtime::bottom_frame([argc, argv] {
    output::init();
    platform::init();
    run(argc, argv);
  });
  runtime::error(0, 0);
}

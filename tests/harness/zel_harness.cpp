// Test-only harness: starts the process the way zel does, then runs one named scenario so that
// tests can check exit statuses, the runtime-error report and the exact bytes written to a pipe
// or a pseudo-terminal. Not part of the product.
#include <fenv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
#include "view/backends/terminal/ansi_encoder.h"
#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/console_modes.h"
#include "view/backends/terminal/inline_print.h"
#include "view/backends/terminal/terminal_input.h"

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

// Prints each input event on a line of its own until the key q or the end of the input.
class EchoSink : public gui::InputSink {
 public:
  bool done = false;
  void send_key_event(i32 key, i32 special) override {
    if (key == 'q') done = true;
    line("key " + std::to_string(key) + " " + std::to_string(special));
  }
  void mouse_event(i32 type, float x, float y, u32) override {
    line("button " + std::to_string(type) + " " + at(x, y));
  }
  void mouse_over(float x, float y, u32 flags) override {
    line("over " + at(x, y) + ((flags & gui::kFlagDown) != 0 ? " down" : ""));
  }
  void mouse_wheel(i32 delta, float x, float y, u32) override {
    line("wheel " + std::to_string(delta) + " " + at(x, y));
  }
  void resize(i32 columns, i32 rows) override {
    line("resize " + std::to_string(columns) + "x" + std::to_string(rows));
  }
  void redraw_all() override { line("redraw"); }

 private:
  static std::string at(float x, float y) {
    return std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
  }
  static void line(const std::string& text) {
    const std::string bytes = text + "\n";
    gui::write(bytes.data(), bytes.size());
  }
};

// Text-UI mode with every screen mode set, ended as `ending` says once a key is typed: leave
// (the end of the outermost loop), exit, error (the runtime-error report), fault; or wait (for
// a signal), keys (echo input events until q); inline and print set no screen modes and do not
// wait: the sequences of an inline display, a print while one is shown.
void text_ui(std::string_view ending) {
  EchoSink sink;
  if (ending == "keys") gui::set_input_sink(&sink);
  const bool full_screen = ending != "inline" && ending != "print";
  gui::enter_raw_mode(full_screen);
  if (ending == "print") {
    gui::install_print_hooks();
    runtime::print_line({PrintItem::text("printed")});
  } else if (ending == "inline") {
    gui::set_mode(2004);
    gui::reset_mode(2004);
    gui::cursor_down(3);
    gui::cursor_down(0);
    gui::hide_cursor();
    gui::hide_cursor();
    gui::show_cursor();
    gui::show_cursor();
  } else {
    gui::mouse_on();
    gui::set_alt_screen();
    gui::hide_cursor();
  }
  const char kReady[] = "ready\n";  // the terminal keeps adding the carriage return
  gui::write(kReady, sizeof kReady - 1);
  if (ending == "keys") {
    while (!sink.done && !gui::input_ended_q()) {
      gui::wait_input(33);
      gui::read_console_input(true);
      gui::process_input();
    }
  } else if (ending == "wait") {
    for (;;) pause();
  } else if (full_screen) {
    while (gui::text_ui_active_q() && gui::read_console_input(false) == 0 &&
           !gui::input_ended_q()) {
      gui::wait_input(100);
    }
  }
  gui::set_input_sink(nullptr);
  if (ending == "error") runtime::error(19, 0x12AB);
  if (ending == "fault") fault("segv");
  if (ending != "exit") gui::leave_raw_mode();
}

// Answers gui::rgb_to_256 for each line "r g b alpha" of standard input.
void rgb_to_256() {
  unsigned r = 0, g = 0, b = 0, a = 0;
  while (std::scanf("%u %u %u %u", &r, &g, &b, &a) == 4) {
    std::printf("%u\n", gui::rgb_to_256(r | g << 8 | b << 16 | a << 24));
  }
  std::fflush(stdout);
}

// For the seed given, a random sequence of frames written by one encoder (the diff stream) and
// the last frame written by a fresh one (a full rewrite), each as one line of hex, so that an
// emulator can show both. Frames keep the painters' invariant: a wide character's right half
// is a continuation cell, and no continuation cell stands alone.
void diff_frames(const char* seed_text) {
  u32 seed = static_cast<u32>(std::strtoul(seed_text, nullptr, 10)) * 2654435761u + 1;
  auto next = [&seed](u32 n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const u32 codes[] = {'a', 'Z', ' ', 0, 0x4E2D, 0xE9, 27, 0x2588};
  const u32 attrs[] = {0, gui::kAttrBold, gui::kAttrDim, gui::kAttrBold | gui::kAttrDim,
                       gui::kAttrReverse, gui::kAttrUnderline | gui::kAttrItalic,
                       gui::kAttrStrike, gui::kAttrMasked};
  // The basic entries that escapes in texts give; the emulator takes the bright ones for bold.
  const u32 basic[] = {0, 1, 2, 3, 4, 5, 6, 7, 9};
  auto colour = [&next, &basic]() -> u32 {
    switch (next(4)) {
      case 0: return gui::kDefaultColour;
      case 1: return gui::kTableColour | basic[next(9)];
      case 2: return gui::kPaletteColour | next(256);
      default: return gui::kTrueColour | next(0x1000000);
    }
  };
  const bool full_screen = next(2) == 0;
  gui::CellGrid grid;
  grid.resize(static_cast<i32>(4 + next(20)), static_cast<i32>(1 + next(6)));
  gui::AnsiEncoder encoder;
  std::string stream;
  const u32 frames = 2 + next(6);
  for (u32 f = 0; f < frames; ++f) {
    const u32 changes = next(3) == 0 ? 0 : 1 + next(12);
    for (u32 k = 0; k < changes; ++k) {
      const i32 x = static_cast<i32>(next(static_cast<u32>(grid.width)));
      const i32 y = static_cast<i32>(next(static_cast<u32>(grid.height)));
      grid.at(x, y) = {codes[next(8)], colour(), colour(), attrs[next(8)]};
    }
    for (i32 y = 0; y < grid.height; ++y) {
      for (i32 x = 0; x < grid.width; ++x) {
        gui::ScreenCell& cell = grid.at(x, y);
        const bool after_wide = x > 0 && grid.at(x - 1, y).code == 0x4E2D &&
                                !(grid.at(x - 1, y).attrs & gui::kAttrContinuation);
        if (after_wide) {
          cell = {0, cell.bg, cell.fg, gui::kAttrContinuation};
        } else if ((cell.attrs & gui::kAttrContinuation) ||
                   (cell.code == 0x4E2D && x + 1 == grid.width)) {
          cell = {};
        }
      }
    }
    const gui::CaretPlace caret{next(2) == 0, static_cast<i32>(next(static_cast<u32>(grid.width))),
                                static_cast<i32>(next(static_cast<u32>(grid.height)))};
    encoder.encode(grid, full_screen, caret, stream);
  }
  std::string full;
  gui::AnsiEncoder fresh;
  fresh.encode(grid, full_screen, {}, full);
  for (const std::string* s : {&stream, &full}) {
    for (unsigned char ch : *s) std::printf("%02x", ch);
    std::printf("\n");
  }
  std::fflush(stdout);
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
  if (command == "text-ui") text_ui(arg);
  if (command == "rgb-to-256") rgb_to_256();
  if (command == "diff-frames") diff_frames(arg);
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

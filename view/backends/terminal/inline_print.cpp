// The print notices of the text UI (inline_print.h). The terminal keeps one output mode, so
// nothing is switched around a print.
#include "view/backends/terminal/inline_print.h"

#include <cstdio>

#include "platform/output_channel.h"
#include "runtime/print_hooks.h"
#include "view/backends/terminal/console_modes.h"

namespace zel::gui {

namespace {

ScreenPrintHooks screen;

}  // namespace

void set_screen_print_hooks(const ScreenPrintHooks& hooks) { screen = hooks; }

void before_print() {
  if (!text_ui_active_q()) return;
  if (screen.erase_inline != nullptr) screen.erase_inline();
  platform::flush_output();
  std::fflush(nullptr);
}

void after_print() {
  if (!text_ui_active_q()) return;
  if (screen.redraw_all != nullptr) screen.redraw_all();
  query_cursor();
}

void install_print_hooks() { output::set_print_notice(&before_print, &after_print); }

}  // namespace zel::gui

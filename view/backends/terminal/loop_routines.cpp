// The event loop of the text UI as the platform object and the runtime reach it: the routines
// `do-event-loop` and `exit-event-loop`, the `wait` hook that serves the pending events while a
// script waits inside a handler, and the print hooks that let console output pass above an
// inline display. The loop and its host are made with the first loop and kept until exit.
#include "boot/routines/routine_tables.h"
#include "datatypes/constants.h"
#include "datatypes/logic.h"
#include "evaluator/host_natives.h"
#include "runtime/stack.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/console_modes.h"
#include "view/backends/terminal/event_loop.h"
#include "view/backends/terminal/inline_print.h"
#include "view/backends/terminal/terminal_loop_host.h"

namespace zel::routines {

namespace {

using gui::backend;

struct TextUiLoop;
TextUiLoop& text_ui_loop();
void do_pending_events();

struct TextUiLoop {
  TextUiLoop() {
    natives::set_wait_hook(&do_pending_events);
    backend().post_quit = [] { text_ui_loop().loop.post_quit(); };
    gui::set_screen_print_hooks(gui::ScreenPrintHooks{[] { backend().screen.erase_inline(); },
                                                      [] { backend().screen.after_print(); }});
  }
  gui::TerminalLoopHost host{backend()};
  gui::EventLoop loop{host};
};

TextUiLoop& text_ui_loop() {
  static TextUiLoop state;
  return state;
}

void do_pending_events() {
  if (gui::text_ui_active_q()) text_ui_loop().loop.pending_frame();
}

// Argument: no-wait? (logic). Answers whether the last frame had console input.
void do_event_loop() {
  const bool no_wait = logic::get(stack::arguments()) == 1;
  const bool got = text_ui_loop().loop.run(no_wait);
  stack::set_last(got ? &constants::true_value : &constants::false_value);
}

void exit_event_loop() {
  text_ui_loop().loop.post_quit();
  stack::set_last(&constants::unset_value);
}

constexpr Entry kTerminalLoop[] = {
    {"do-event-loop", &do_event_loop},
    {"exit-event-loop", &exit_event_loop},
};

}  // namespace

std::span<const Entry> terminal_loop_table() { return kTerminalLoop; }

}  // namespace zel::routines

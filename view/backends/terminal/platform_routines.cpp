// The terminal backend's routines of the platform object that need no widget: the list of OS
// screens (a terminal has none), the console size as a pair, and the backend start-up run by
// the platform's `init` (no widget, window or timer left, colour depth from the probe, an empty
// input queue, the print notices of an inline display). The console is
// not touched: its modes change only while an event loop runs.
#include "boot/routines/routine_tables.h"
#include "datatypes/constants.h"
#include "datatypes/pair.h"
#include "runtime/stack.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/console_modes.h"
#include "view/backends/terminal/inline_print.h"
#include "view/backends/terminal/terminal_input.h"

namespace zel::routines {

namespace {

void fetch_all_screens() { stack::set_last(&constants::none_value); }

// Argument: the screen id, unused (there is one console).
void get_screen_size() {
  i32 columns = 0;
  i32 rows = 0;
  gui::get_console_size(columns, rows);
  Cell size{};
  pair::make_at(&size, columns, rows);
  stack::set_last(&size);
}

// Argument: the colour depth answered by the colour probe.
void gui_init() {
  gui::backend().reset();
  gui::set_colour_depth(static_cast<i32>(stack::arguments()->data2));
  gui::reset_input_queue();
  gui::install_print_hooks();
  stack::set_last(&constants::unset_value);
}

constexpr Entry kTerminalBackend[] = {
    {"fetch-all-screens", &fetch_all_screens},
    {"get-screen-size", &get_screen_size},
    {"gui-init", &gui_init},
};

}  // namespace

std::span<const Entry> terminal_backend_table() { return kTerminalBackend; }

}  // namespace zel::routines

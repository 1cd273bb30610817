// Text-UI mode and its output sequences (console_modes.h).
#include "view/backends/terminal/console_modes.h"

#include <unistd.h>

#include "platform/output_channel.h"
#include "platform/terminal_mode.h"
#include "view/backends/terminal/terminal_input.h"

namespace zel::gui {

namespace {

using platform::ScreenMode;

constexpr i32 kDefaultColumns = 80;
constexpr i32 kDefaultRows = 24;

// Set only by enter_raw_mode after both standard streams proved terminals and the platform's raw
// mode came up; every writer here checks it.
bool active = false;

void write_string(const std::string& bytes) { write(bytes.data(), bytes.size()); }

}  // namespace

void enter_raw_mode(bool full_screen) {
  if (active) return;
  if (isatty(0) != 1 || isatty(1) != 1 || !platform::enter_raw_mode()) return;
  // Set before query_cursor, since write() drops bytes while inactive and the cursor query would
  // be lost.
  active = true;
  on_resize();
  if (!full_screen) query_cursor();
}

void leave_raw_mode() {
  if (!active) return;
  platform::leave_raw_mode();
  active = false;
}

bool text_ui_active_q() { return active; }

// For example mode 1049 with set gives ESC [ ? 1049 h.
std::string mode_sequence(i32 mode, bool set) {
  return "\x1B[?" + std::to_string(mode) + (set ? "h" : "l");
}

void set_mode(i32 mode) { write_string(mode_sequence(mode, true)); }
void reset_mode(i32 mode) { write_string(mode_sequence(mode, false)); }
void query_cursor() { write("\x1B[6n", 4); }

void mouse_on() {
  if (active) platform::set_screen_mode(ScreenMode::mouse_reporting, true);
}
void mouse_off() {
  if (active) platform::set_screen_mode(ScreenMode::mouse_reporting, false);
}
void set_alt_screen() {
  if (active) platform::set_screen_mode(ScreenMode::alternate_screen, true);
}
void reset_alt_screen() {
  if (active) platform::set_screen_mode(ScreenMode::alternate_screen, false);
}

void hide_cursor() {
  // Asks the platform's own mode state, so a hide or show is written only on a real change.
  if (active && !platform::screen_mode_q(ScreenMode::hidden_cursor)) {
    platform::set_screen_mode(ScreenMode::hidden_cursor, true);
  }
}

void show_cursor() {
  if (active && platform::screen_mode_q(ScreenMode::hidden_cursor)) {
    platform::set_screen_mode(ScreenMode::hidden_cursor, false);
  }
}

void cursor_down(i32 n) {
  if (n > 0) write_string("\x1B[" + std::to_string(n) + "B");
}

// Output the platform buffered earlier is flushed first, so these bytes follow it in order.
void write(const char* bytes, std::size_t length) {
  if (!active) return;
  platform::flush_output();
  platform::write_all(platform::output_fd(), bytes, length);
}

i32 get_console_size(i32& columns, i32& rows) {
  // A zero or negative size from the terminal also counts as failure and falls back to 80 x 24.
  if (platform::terminal_size(columns, rows) && columns > 0 && rows > 0) return 0;
  columns = kDefaultColumns;
  rows = kDefaultRows;
  return -1;
}

}  // namespace zel::gui

// Text-UI mode: the terminal as the text UI owns it while an event loop runs (raw input, and
// on request mouse reporting, the alternate screen and a hidden cursor), the DEC private mode
// sequences the backend writes, and the console size.
//
// Invariants: text-UI mode is entered only when standard input and standard output are both
// terminals; outside it nothing is written, not even the cursor query, so no escape sequence
// reaches a redirected output. Every mode set is undone when the mode is left, and on every
// other way out by the terminal layer's restore (platform/terminal_mode.h).
#pragma once
#include <string>

#include "runtime/arena.h"

namespace zel::gui {

// Enters text-UI mode (reads the console size and reports it as a resize); without a
// full-screen display it then asks where the cursor stands, where an inline display starts.
void enter_raw_mode(bool full_screen);
// Leaves text-UI mode, undoing every mode set.
void leave_raw_mode();
bool text_ui_active_q();

// The bytes of a DEC private mode set or reset (ESC [ ? n h / l).
std::string mode_sequence(i32 mode, bool set);
// Output of text-UI mode; each writes nothing outside it.
void set_mode(i32 mode);
void reset_mode(i32 mode);
void query_cursor();
void mouse_on();
void mouse_off();
void set_alt_screen();
void reset_alt_screen();
void hide_cursor();  // only when the cursor is shown
void show_cursor();  // only when the backend hid it
void cursor_down(i32 n);  // only when n > 0
// Raw bytes to standard output, past the runtime's print hooks.
void write(const char* bytes, std::size_t length);

// Columns and rows of the console: 0, or -1 with 80 x 24 when the terminal cannot tell.
i32 get_console_size(i32& columns, i32& rows);

}  // namespace zel::gui

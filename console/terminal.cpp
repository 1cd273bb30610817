// The terminal layer without the line editor (terminal.h).
#include "console/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#include "console/stdin_reader.h"
#include "datatypes/block.h"
#include "datatypes/string.h"
#include "datatypes/string_utf8.h"
#include "datatypes/system_fields.h"
#include "evaluator/stack.h"
#include "platform/console_output.h"
#include "platform/fault_signals.h"
#include "platform/output_channel.h"
#include "runtime/references.h"

namespace zel::terminal {

namespace {

bool console = false;
i32 line_slot = 0;     // reference slots of the current edit's line and history, 0 for none
i32 history_slot = 0;

struct termios saved_modes {};

void restore_echo() { tcsetattr(0, TCSANOW, &saved_modes); }

// Echo off for a hidden line; the terminal gets its modes back on every way out, a fatal
// signal included.
class EchoOff {
 public:
  EchoOff() : active_(tcgetattr(0, &saved_modes) == 0) {
    if (!active_) return;
    struct termios quiet = saved_modes;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    platform::set_terminal_restore(&restore_echo);
    tcsetattr(0, TCSANOW, &quiet);
  }
  ~EchoOff() {
    if (!active_) return;
    restore_echo();
    platform::set_terminal_restore(nullptr);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  bool active_;
};

// system/console/size, or null when there is no console object with such a field.
Cell* console_size() { return system_fields::find({"console", "size"}); }

void drop_slots() {
  references::remove(line_slot);
  references::remove(history_slot);
  line_slot = history_slot = 0;
}

// The line goes to the head of the history unless it is empty or equal (case included) to
// the newest entry. The history keeps its own copy.
void add_history(Cell* line) {
  if (history_slot == 0) return;
  const std::string text = string_utf8::of(line);
  if (text.empty()) return;
  Cell* history = references::get(history_slot);
  if (type_of(history) != TYPE_BLOCK) return;
  if (!block::zs_tail_q(history)) {
    Cell* newest = block::zs_head(history);
    if (type_of(newest) == TYPE_STRING && string_utf8::of(newest) == text) return;
  }
  const Cell* copy = string::load_utf8(reinterpret_cast<const u8*>(text.data()),
                                       static_cast<i32>(text.size()));
  block::insert_value(references::get(history_slot), copy, false, false);
  stack::pop(1);
}

void write_prompt(const Cell* prompt) {
  const std::string text = string_utf8::of(const_cast<Cell*>(prompt));
  platform::print_bytes(text.data(), text.size());
  platform::flush_output();
}

}  // namespace

void init() {
  console = isatty(0) == 1 && isatty(1) == 1;
  if (console) get_window_size();
}

bool console_q() { return console; }

i32 get_window_size() {
  Cell* size = console_size();
  struct winsize ws {};
  const bool measured = ioctl(1, TIOCGWINSZ, &ws) == 0;
  if (!size || type_of(size) != TYPE_PAIR) return -1;
  if (measured && ws.ws_col > 0) {
    *size = Cell{TYPE_PAIR, 0, ws.ws_col, ws.ws_row};
    return 0;
  }
  if (static_cast<i32>(size->data2) <= 0) size->data2 = 80;
  return -1;
}

void ensure_size() {
  Cell* size = console_size();
  if (size && type_of(size) == TYPE_PAIR && (size->data2 == 0 || size->data3 == 0)) {
    *size = Cell{TYPE_PAIR, 0, 80, 50};
  }
}

void setup(const Cell* line, const Cell* history) {
  drop_slots();
  line_slot = references::add(line);
  history_slot = references::add(history);
}

void edit(const Cell* prompt, bool hidden) {
  if (line_slot == 0) return;
  if (!console) {
    stdin_readline(references::get(line_slot));
    drop_slots();
    return;
  }
  get_window_size();  // the window may have been resized since the last line
  LineEnd end;
  {
    const InterruptKey interrupt;
    std::optional<EchoOff> quiet;  // before the prompt, so nothing typed after it is echoed
    if (hidden) quiet.emplace();
    write_prompt(prompt);
    end = stdin_readline(references::get(line_slot));
  }
  if (end == LineEnd::interrupted) {
    Cell* line = references::get(line_slot);
    string::reset(line);
    string::append_char_to(line, 'q');
  }
  if (hidden || end == LineEnd::interrupted) {  // the terminal did not move to a new line
    platform::print_bytes("\n", 1);
    platform::flush_output();
  }
  if (!hidden && end != LineEnd::interrupted) add_history(references::get(line_slot));
  drop_slots();
}

}  // namespace zel::terminal

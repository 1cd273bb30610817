// The terminal layer under `ask` (terminal.h).
#include "console/terminal.h"

#include <unistd.h>

#include <string>

#include "console/line_editor.h"
#include "console/stdin_reader.h"
#include "datatypes/block.h"
#include "datatypes/string.h"
#include "datatypes/string_utf8.h"
#include "datatypes/system_fields.h"
#include "platform/terminal_mode.h"
#include "runtime/references.h"
#include "runtime/stack.h"

namespace zel::terminal {

namespace {

bool console = false;
i32 line_slot = 0;     // reference slots of the current edit's line and history, 0 for none
i32 history_slot = 0;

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
  if (!block::at_tail_q(history)) {
    Cell* newest = block::head_cell(history);
    if (type_of(newest) == TYPE_STRING && string_utf8::of(newest) == text) return;
  }
  const Cell* copy = string::load_utf8(reinterpret_cast<const u8*>(text.data()),
                                       static_cast<i32>(text.size()));
  block::insert_value(references::get(history_slot), copy, false, false);
  stack::pop(1);
}

}  // namespace

void init() {
  console = isatty(0) == 1 && isatty(1) == 1;
  if (console) get_window_size();
}

bool console_q() { return console; }

i32 get_window_size() {
  Cell* size = console_size();
  i32 columns = 0;
  i32 rows = 0;
  const bool measured = platform::terminal_size(columns, rows);
  if (!size || type_of(size) != TYPE_PAIR) return -1;
  if (measured) {
    *size = Cell{TYPE_PAIR, 0, static_cast<u32>(columns), static_cast<u32>(rows)};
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
  if (edit_line(line_slot, history_slot, prompt, hidden) == EditEnd::entered && !hidden) {
    add_history(references::get(line_slot));
  }
  drop_slots();
}

}  // namespace zel::terminal

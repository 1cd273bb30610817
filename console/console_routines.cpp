// The console's routines: the terminal layer under `ask`, standard input for scripts, the
// console's initialisation and the private write of its configuration file.
//
//   _set-buffer-history line hist   the line and history of the next `_read-input`
//   _read-input prompt hidden?      reads one line into that line (terminal.h)
//   _terminate-console              nothing to undo without the line editor
//   _input-ended?                   whether standard input has ended, so the console's loop
//                                   can stop instead of reading empty lines for ever
//   input-stdin                     one line of standard input as a new string
//   read-stdin buffer buflen        raw bytes into an empty binary, within its room
//   console-init title              system/console/init: titles a terminal, measures it;
//                                   80x50 when it has no size
//   _write-cfg-file path data       replaces the file with the bytes, private to its owner
#include <string>
#include <string_view>

#include "boot/routines/routine_tables.h"
#include "console/private_file.h"
#include "console/stdin_reader.h"
#include "console/terminal.h"
#include "datatypes/binary.h"
#include "datatypes/constants.h"
#include "datatypes/string.h"
#include "datatypes/string_utf8.h"
#include "platform/input_reader.h"
#include "platform/output_channel.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/stack.h"

namespace zel::routines {

namespace {

inline constexpr i32 kStdinLineCapacity = 256;

void set_buffer_history() {
  terminal::setup(stack::arguments(), stack::arguments() + 1);
  stack::set_last(&constants::unset_value);
}

void read_input() {
  Cell* args = stack::arguments();
  terminal::edit(args, args[1].data1 != 0);
  stack::set_last(&constants::unset_value);
}

void terminate_console() { stack::set_last(&constants::unset_value); }

void input_ended_q() {
  stack::set_last(platform::input_ended_q() ? &constants::true_value : &constants::false_value);
}

void input_stdin() {
  Cell* line = string::make_at(stack::arguments(), kStdinLineCapacity);
  terminal::stdin_readline(line);
  stack::keep();
}

// The bytes go from the binary's head on, never past the room its buffer has.
void read_stdin() {
  Cell* args = stack::arguments();
  const i32 wanted = static_cast<i32>(args[1].data2);
  const addr_t head = binary::head_address(args);
  const addr_t b = memory::buffer_of(args->data2);
  const i32 room = static_cast<i32>(memory::data_end(b) - head);
  const i32 count = platform::read_input(arena::at(head), wanted < room ? wanted : room);
  const addr_t end = head + static_cast<u32>(count > 0 ? count : 0);
  SeriesBuffer* s = memory::buffer(b);
  if (end > s->tail) s->tail = end;
  stack::set_last(&constants::unset_value);
}

// A terminal's title is set with the xterm sequence; anything else has no title.
void set_title(Cell* title) {
  if (!terminal::console_q()) return;
  std::string text = string_utf8::of(title);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  const std::string sequence = "\x1B]0;" + text + "\x07";
  platform::flush_output();
  platform::write_all(platform::output_fd(), sequence.data(), sequence.size());
}

void console_init() {
  terminal::init();
  set_title(stack::arguments());
  terminal::ensure_size();
  stack::set_last(&constants::unset_value);
}

void write_cfg_file() {
  Cell* args = stack::arguments();
  const std::string path = string_utf8::of(args);
  const addr_t head = binary::head_address(args + 1);
  const std::string_view bytes(reinterpret_cast<const char*>(arena::at(head)),
                               static_cast<std::size_t>(binary::length_from_head(args + 1)));
  if (!terminal::replace_private_file(path, bytes))
    fire(ErrorCategory::access, access_error::no_create, args);
  stack::set_last(&constants::unset_value);
}

constexpr Entry kConsole[] = {
    {"_set-buffer-history", &set_buffer_history},
    {"_read-input", &read_input},
    {"_terminate-console", &terminate_console},
    {"_input-ended?", &input_ended_q},
    {"input-stdin", &input_stdin},
    {"read-stdin", &read_stdin},
    {"console-init", &console_init},
    {"_write-cfg-file", &write_cfg_file},
};

}  // namespace

std::span<const Entry> console_table() { return kConsole; }

}  // namespace zel::routines

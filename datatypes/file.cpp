// file! values: OS paths both ways, the current directory, mold and the registration.
#include "datatypes/file.h"

#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "datatypes/string_mold.h"
#include "datatypes/string_utf8.h"
#include "platform/current_dir.h"
#include "platform/os_names.h"
#include "runtime/stack.h"
#include "runtime/tracked_heap.h"

namespace zel::file {

namespace {

// Allowed bare in a mold: letters, digits, ! # $ & ' * + , - . / = ? _ ~ and 7Fh up. The lexer
// ends an unquoted file at "(", ")", ":" and "@", so a file holding one is quoted.
bool bare_q(u32 cp) {
  if (cp >= 0x7F) return true;
  if ((cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')) {
    return true;
  }
  for (const char* p = "!#$&'*+,-./=?_~"; *p; ++p) {
    if (cp == static_cast<u8>(*p)) return true;
  }
  return false;
}

}  // namespace

Cell* push(const Cell* value) { return stack::push(value); }

void to_local(Cell* path, Cell* out, bool full) {
  string::head_address(path);
  const i32 head = static_cast<i32>(path->data1) < 0 ? 0 : static_cast<i32>(path->data1);
  const i32 n = string::abs_length_q(path);
  const bool absolute = head < n && string::char_at(path, head) == '/';
  if (full && !absolute) {
    Cell* dir = get_current_dir();
    string::concatenate(out, dir, -1, 0, true, 0);
    stack::pop(1);
  }
  string::concatenate(out, path, -1, 0, true, 0);
}

std::optional<std::string> to_os_path(Cell* path) {
  return platform::os_from_name(string_utf8::of(path));
}

Cell* from_os_path(const std::string& bytes) {
  const std::string name = platform::name_from_os(bytes);
  Cell* out = string::load(reinterpret_cast<const u8*>(name.data()), static_cast<i32>(name.size()),
                           nullptr, 0);
  cell::set_type(out, TYPE_FILE);
  return out;
}

Cell* get_current_dir() {
  std::size_t length = 0;
  char* dir = platform::get_current_dir(length);
  const std::string bytes = dir ? std::string(dir, length) : std::string();
  if (dir) runtime::free(dir);
  Cell* out = from_os_path(bytes);
  cell::set_type(out, TYPE_STRING);
  if (bytes.empty() || bytes.back() != '/') string::append_char_to(out, '/');
  return out;
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  string::head_address(value);
  const i32 head = static_cast<i32>(value->data1) < 0 ? 0 : static_cast<i32>(value->data1);
  i32 end = string::abs_length_q(value);
  if (stack::present_q(args.part) && budget != 0) {
    const i64 limit = static_cast<i64>(head) + (budget < 0 ? 0 : budget);
    if (limit < end) end = static_cast<i32>(limit);
  }
  string::append_char_to(out, '%');
  if (head >= end && head >= string::abs_length_q(value)) {
    string::concatenate_literal(out, "\"\"");
    return budget - 1;
  }
  bool quoted = false;
  for (i32 i = head; i < end && !quoted; ++i) quoted = !bare_q(string::char_at(value, i));
  if (quoted) string::append_char_to(out, '"');
  for (i32 i = head; i < end; ++i) {
    const u32 cp = string::char_at(value, i);
    if (!quoted) {
      string::append_char_to(out, cp);
    } else if (cp == '"') {
      // a quote ends a quoted file even after a caret: only the code escape keeps it
      string::concatenate_literal(out, "^(22)");
    } else {
      // carets are escapes in a quoted file, and a line end or NUL would end it
      string::append_escaped_char(out, cp, false);
    }
  }
  if (quoted) string::append_char_to(out, '"');
  return budget - (end - head) - 1;
}

void init() {
  using datatype::absent;
  datatype::register_(
      TYPE_FILE, TYPE_URL, "file!",
      datatype::entries({{Slot::mold, &mold}, {Slot::random, absent}, {Slot::sort, absent},
                         {Slot::trim, absent}, {Slot::open, absent},
                         {Slot::query, &query}, {Slot::read, &read}, {Slot::rename, &rename},
                         {Slot::write, &write}, {Slot::delete_, &delete_}},
                        datatype::inherit));
}

}  // namespace zel::file

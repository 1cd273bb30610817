// The host's part of the system object.
#include "startup/system_environment.h"

#include <cstring>
#include <optional>
#include <string>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/date.h"
#include "datatypes/error_catalog_objects.h"
#include "datatypes/money.h"
#include "datatypes/money_currencies.h"
#include "datatypes/object.h"
#include "datatypes/string.h"
#include "datatypes/system_fields.h"
#include "datatypes/word.h"
#include "platform/cache_dir.h"
#include "platform/command_line.h"
#include "platform/current_dir.h"
#include "platform/os_names.h"
#include "runtime/fire.h"
#include "runtime/process_record.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/tracked_heap.h"

namespace zel::startup {

namespace {

inline constexpr u32 kGlobalObjectClass = 0xFFFFFFFF;

Cell symbol_word(const char* name) {
  return Cell{TYPE_WORD, 0,
              static_cast<u32>(symbol_table::make(name, static_cast<i32>(std::strlen(name)))),
              kNoWordIndex};
}

// The field's slot in the object; a missing field or a value that is not an object is a fault
// of the boot source.
Cell* slot(const Cell* object, const char* name) {
  const Cell w = symbol_word(name);
  const i32 i = type_of(object) == TYPE_OBJECT ? object::find_field(object, &w) : -1;
  if (i < 0) fire(ErrorCategory::script, script_error::invalid_path, &w);
  return context::value_at(object->data1, i);
}

// The object at system/<path...>; valid until the next allocation.
Cell* system_at(std::initializer_list<const char*> path) {
  const Cell w = word::load("system");
  Cell* at = context::get_address(&w);
  for (const char* name : path) at = slot(at, name);
  return at;
}

// Stores the value (a stack slot, so it stays reachable while the path is followed).
void set_system(std::initializer_list<const char*> object_path, const char* field,
                const Cell* value) {
  Cell* target = slot(system_at(object_path), field);
  *target = *value;
}

// A new string! (or file!) of UTF-8 text, pushed on the stack.
Cell* push_text(const std::string& utf8, u32 type) {
  Cell* s = string::load_utf8(reinterpret_cast<const u8*>(utf8.data()),
                              static_cast<i32>(utf8.size()));
  cell::set_type(s, type);
  return s;
}

void set_system_text(std::initializer_list<const char*> object_path, const char* field,
                     const std::string& utf8, u32 type) {
  set_system(object_path, field, push_text(utf8, type));
  stack::pop(1);
}

std::optional<std::string> current_dir() {
  std::size_t length = 0;
  char* dir = platform::get_current_dir(length);
  if (!dir) return std::nullopt;
  std::string path(dir, length);
  runtime::free(dir);
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// The whole command line, program path first; the boot library's extract-boot-args splits it
// into system/options/boot and system/options/args.
void fill_arguments() {
  set_system_text({"script"}, "args", platform::command_line(), TYPE_STRING);
}

// system/options/money-digits as it is now, or null when the path does not lead to a value.
const Cell* money_digits_setting() { return system_fields::find({"options", "money-digits"}); }

// system/locale/months as it is now, or null when the path does not lead to a value.
const Cell* months_setting() { return system_fields::find({"locale", "months"}); }

}  // namespace

void fill_system_environment() {
  money::set_digits_reader(&money_digits_setting);
  date::months_source = &months_setting;
  set_system({}, "words", object::push(context::global(), kGlobalObjectClass));
  stack::pop(1);
  set_system({"catalog"}, "errors", stack::push(context::owner(error_catalog::errors())));
  stack::pop(1);
  if (const auto dir = current_dir()) set_system_text({"options"}, "path", *dir, TYPE_FILE);
  if (const auto cache = platform::cache_dir()) {
    set_system_text({"options"}, "cache", *cache, TYPE_FILE);
  }
  fill_arguments();
}

void fill_argument_values() {
  const i32 count = runtime::process.argument_count;
  char** const list = runtime::process.argument_list;
  if (count < 1 || list == nullptr) return;
  set_system_text({"options"}, "boot", platform::name_from_os(list[0]), TYPE_STRING);
  Cell* args = block::push_only_star(count - 1);
  for (i32 i = 1; i < count && list[i] != nullptr; ++i) {
    block::append_cell(args, push_text(platform::name_from_os(list[i]), TYPE_STRING));
    stack::pop(1);
  }
  set_system({"options"}, "args", args);
  stack::pop(1);
}

}  // namespace zel::startup

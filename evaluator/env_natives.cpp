// get-env, set-env and list-env over the process environment. Names and values cross to the
// host as UTF-8, with the reversible escapes of platform/os_names.h for bytes that are not
// UTF-8, so any variable reads back as it was set.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "datatypes/map.h"
#include "datatypes/string.h"
#include "datatypes/string_utf8.h"
#include "evaluator/host_native_support.h"
#include "evaluator/host_natives.h"
#include "platform/environment.h"
#include "platform/environment_list.h"
#include "platform/os_names.h"
#include "runtime/symbols.h"

namespace zel::natives {

namespace {

using namespace host_natives;

// The OS bytes of a variable name: a string's text or a word's spelling; nothing when the name
// holds a NUL, which no variable can have.
std::optional<std::string> os_name(Cell* var) {
  if (one_of(var, kAnyWord)) {
    i32 length = 0;
    const char* name = symbol_table::name(static_cast<i32>(var->data2), &length);
    return platform::os_from_name(std::string_view(name, static_cast<size_t>(length)));
  }
  return platform::os_from_name(string_utf8::of(var));
}

Cell* push_text(const std::string& os_bytes) {
  const std::string text = platform::name_from_os(os_bytes);
  return string::load(reinterpret_cast<const u8*>(text.data()), static_cast<i32>(text.size()),
                      nullptr, 0);
}

}  // namespace

void set_env_star(bool, const i32*) {
  Cell* var = stack::argument(0);
  if (!one_of(var, kAnyString)) require(var, kAnyWord, "var");
  Cell* value = stack::argument(1);
  require(value, std::array<u32, 2>{TYPE_STRING, TYPE_NONE}, "value");
  const std::optional<std::string> name = os_name(var);
  if (!name) invalid_arg(var);
  std::optional<std::string> text;
  if (type_of(value) == TYPE_STRING) {
    text = platform::os_from_name(string_utf8::of(value));
    if (!text) invalid_arg(value);
  }
  // An invalid name (empty, holding "=") is reported, not passed over as a success.
  if (!platform::set_env(name->c_str(), text ? text->c_str() : nullptr)) invalid_arg(var);
  stack::set_last(stack::argument(1));
}

void get_env_star(bool, const i32*) {
  Cell* var = stack::argument(0);
  if (!one_of(var, kAnyString)) require(var, kAnyWord, "var");
  const std::optional<std::string> name = os_name(var);
  const std::size_t needed = name ? platform::get_env(name->c_str(), nullptr, 0) : 0;
  if (needed == 0) return result_none();
  std::vector<char> buffer(needed);
  const std::size_t length = platform::get_env(name->c_str(), buffer.data(), buffer.size());
  if (length >= needed) return result_none();  // changed in between: no longer fits
  stack::set_last(push_text(std::string(buffer.data(), length)));
}

void list_env_star(bool, const i32*) {
  const std::vector<std::pair<std::string, std::string>> entries = platform::environment();
  Cell* map = map::make_at(stack::alloc_slot(), nullptr, static_cast<i32>(entries.size()));
  for (const auto& [name, value] : entries) {
    Cell* key = string::load(reinterpret_cast<const u8*>(name.data()),
                             static_cast<i32>(name.size()), nullptr, 0);
    Cell* text = string::load(reinterpret_cast<const u8*>(value.data()),
                              static_cast<i32>(value.size()), nullptr, 0);
    map::set_value(map, key, text, true, nullptr);
    stack::pop(2);
  }
  stack::set_last(map);
}

}  // namespace zel::natives

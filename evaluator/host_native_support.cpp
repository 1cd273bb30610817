// Argument guards, input bytes and results of the encoding and host natives.
#include "evaluator/host_native_support.h"

#include <algorithm>
#include <string>

#include "datatypes/binary.h"
#include "datatypes/constants.h"
#include "datatypes/names.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "datatypes/string_utf8.h"
#include "platform/os_names.h"
#include "runtime/memory.h"
#include "runtime/symbols.h"

namespace zel::host_natives {

// The value's type is searched for in the span, so an empty span matches nothing.
bool one_of(const Cell* value, Types types) {
  return std::find(types.begin(), types.end(), type_of(value)) != types.end();
}

void require(const Cell* value, Types types, const char* argument) {
  if (one_of(value, types)) return;
  // The current call, the value's datatype and the argument's name word are built as local cells
  // and passed to the error in that order.
  const Cell call = stack::get_call();
  const Cell type = datatype::value(type_of(value));
  const Cell word = names::word(argument);
  fire(ErrorCategory::script, script_error::expect_arg, &call, &type, &word);
}

void invalid_arg(const Cell* value) {
  const Cell v = *value;
  fire(ErrorCategory::script, script_error::invalid_arg, &v);
}

void invalid_refine_arg(const char* refinement, const Cell* value) {
  const Cell r = names::word(refinement, TYPE_REFINEMENT);
  const Cell v = *value;
  fire(ErrorCategory::script, script_error::invalid_refine_arg, &r, &v);
}

// The word's symbol is first resolved to its canonical one, so every case variant of a name gives
// the same text.
std::string method_name(const Cell* word) {
  i32 length = 0;
  const char* name =
      symbol_table::name(symbol_table::resolve(static_cast<i32>(word->data2)), &length);
  std::string text(name, static_cast<size_t>(length));
  for (char& c : text) {
    // Only ASCII letters are lowered; other bytes, including UTF-8 sequences, pass unchanged, so
    // `Sha256` gives `sha256`.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

Bytes bytes_of(Cell* value) {
  // A binary yields its bytes from its head address for its length from that head; every other
  // value is taken as string text in UTF-8.
  if (type_of(value) == TYPE_BINARY) {
    const i32 n = binary::length_from_head(value);
    const u8* start = arena::at(binary::head_address(value));
    return Bytes(start, start + n);
  }
  const std::string text = string_utf8::of(value);
  return Bytes(text.begin(), text.end());
}

void result_binary(ByteView bytes) {
  const Cell* made = binary::load(bytes.data(), static_cast<i32>(bytes.size()));
  stack::set_last(made);
}

void result_string(std::string_view utf8) {
  // The text is passed through `name_from_os` before loading, so its reversible escapes are
  // decoded into the string.
  const std::string text = platform::name_from_os(utf8);
  const Cell* made =
      string::load(reinterpret_cast<const u8*>(text.data()), static_cast<i32>(text.size()),
                   nullptr, 0);
  stack::set_last(made);
}

void result_none() { stack::set_last(&constants::none_value); }

}  // namespace zel::host_natives

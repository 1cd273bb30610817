// dehex, enhex, debase and enbase: thin drivers over the percent coding of url! and the base
// codecs of binary!. The result of dehex and enhex is always a string!, whatever text type the
// value was; debase answers none for text that is not valid in the base, never an error.
#include "evaluator/encoding_natives.h"

#include <array>

#include "datatypes/binary.h"
#include "datatypes/base_codecs.h"
#include "datatypes/string.h"
#include "datatypes/url.h"
#include "evaluator/host_native_support.h"
#include "runtime/memory.h"

namespace zel::natives {

namespace {

using namespace host_natives;

constexpr i32 kDefaultBase = 64;
constexpr i32 kComponentMode = 254;  // the percent set of a string!
constexpr i32 kUrlMode = 255;        // the wider set of the other text types

// A new string in a stack cell, with room for the value's characters from its head.
Cell* new_text_for(Cell* value) {
  const i32 room = string::length_from_head(value);
  return string::make_at_unit(stack::alloc_slot(), room, 1);
}

// The codec of the /base refinement (64 when absent); an unsupported base raises invalid-arg
// with the refinement's argument.
binary::Base chosen_base(const i32* refinements) {
  const Cell* given = refinement_arg(refinements, 0);
  if (given == nullptr) return *binary::base_of(kDefaultBase);
  require(given, std::array<u32, 1>{TYPE_INTEGER}, "base-value");
  const std::optional<binary::Base> base = binary::base_of(static_cast<i32>(given->data2));
  if (!base) invalid_arg(given);
  return *base;
}

}  // namespace

void dehex_star(bool, const i32*) {
  Cell* value = stack::argument(0);
  require(value, kAnyString, "value");
  Cell* out = new_text_for(value);
  url::decode(stack::argument(0), out);
  stack::set_last(out);
}

void enhex_star(bool, const i32*) {
  Cell* value = stack::argument(0);
  require(value, kAnyString, "value");
  const i32 mode = type_of(value) == TYPE_STRING ? kComponentMode : kUrlMode;
  Cell* out = new_text_for(value);
  url::encode(stack::argument(0), out, mode);
  stack::set_last(out);
}

void debase_star(bool, const i32* refinements) {
  Cell* value = stack::argument(0);
  require(value, std::array<u32, 1>{TYPE_STRING}, "value");
  const binary::Base base = chosen_base(refinements);
  const addr_t head = string::head_address(value);
  const u32 unit = memory::unit_of(memory::series_of(value->data2));
  const std::size_t count = static_cast<std::size_t>(string::length_from_head(value));
  const ByteView text(arena::at(head), count * unit);
  const std::optional<Bytes> decoded = binary::decode(base, text, unit);
  if (!decoded) return result_none();
  result_binary(*decoded);
}

void enbase_star(bool, const i32* refinements) {
  Cell* value = stack::argument(0);
  require(value, std::array<u32, 2>{TYPE_BINARY, TYPE_STRING}, "value");
  const binary::Base base = chosen_base(refinements);
  const Bytes input = bytes_of(stack::argument(0));
  if (!binary::encoded_capacity(base, input.size())) {
    fire(ErrorCategory::script, script_error::too_long);
  }
  const std::string text = binary::encode(base, input);
  result_string(text);
}

}  // namespace zel::natives

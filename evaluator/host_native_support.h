// What the encoding and host natives share: reading their argument and refinement cells, the
// argument type guard, the bytes a value hands to a codec, and results made from native bytes.
//
// The guard runs on every call, not only when compiled code asks for checks: these natives read
// payloads by type (a binary's bytes, a string's units), so a cell of another type must never
// reach them. Routines that allocate keep nothing but stack cells across the allocation.
#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "runtime/cell.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "services/bytes.h"

namespace zel::host_natives {

// The refinement's first argument cell, or null when the refinement is absent.
inline Cell* refinement_arg(const i32* refinements, i32 i) {
  return refinements[i] == -1 ? nullptr : stack::argument(refinements[i]);
}
inline bool used(const i32* refinements, i32 i) { return refinements[i] != -1; }

using Types = std::span<const u32>;
inline constexpr std::array<u32, 6> kAnyString = {TYPE_STRING, TYPE_FILE,  TYPE_URL,
                                                  TYPE_TAG,    TYPE_EMAIL, TYPE_REF};
inline constexpr std::array<u32, 4> kAnyWord = {TYPE_WORD, TYPE_SET_WORD, TYPE_LIT_WORD,
                                                TYPE_GET_WORD};

inline constexpr std::array<u32, 7> kAnyStringOrBinary = {
    TYPE_STRING, TYPE_FILE, TYPE_URL, TYPE_TAG, TYPE_EMAIL, TYPE_REF, TYPE_BINARY};

bool one_of(const Cell* value, Types types);
// Raises script `expect-arg` (call, datatype, argument word) unless the value is of the types.
void require(const Cell* value, Types types, const char* argument);

[[noreturn]] void invalid_arg(const Cell* value);
[[noreturn]] void invalid_refine_arg(const char* refinement, const Cell* value);

// The spelling of a word's canonical symbol in lower case: method words ignore case, and the
// canonical spelling is whichever case variant was met first.
std::string method_name(const Cell* word);

// The input bytes of a value: a binary! from its head to its tail, any string as UTF-8.
Bytes bytes_of(Cell* value);

// Results written into arguments[0].
void result_binary(ByteView bytes);
// A string! of the UTF-8 text (reversible escapes of platform/os_names.h decoded back, so any
// bytes give a string without an error).
void result_string(std::string_view utf8);
void result_none();

}  // namespace zel::host_natives

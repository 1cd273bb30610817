// Raising language errors: every runtime routine reports a language error through `fire` with a
// category, an id (its position in the category of the error catalog) and up to three argument
// cells. `fire` never returns.
#pragma once
#include "runtime/cell.h"

namespace zel {

// Categories of the error catalog, by their index in `system/catalog/errors`.
enum class ErrorCategory : u8 {
  throw_ = 0, note, syntax, script, math, access, reserved1, reserved2, user, internal
};

// Ids of the internal category, by position.
namespace internal_error {
inline constexpr int no_memory = 4;
inline constexpr int wrong_mem = 5;
inline constexpr int stack_overflow = 6;
inline constexpr int too_deep = 8;
inline constexpr int feature_na = 10;
inline constexpr int not_done = 11;
}  // namespace internal_error

// Ids of the script category, by position.
namespace script_error {
inline constexpr int no_value = 2;
inline constexpr int need_value = 3;
inline constexpr int not_defined = 4;
inline constexpr int not_in_context = 5;
inline constexpr int expect_arg = 7;
inline constexpr int invalid_arg = 11;
inline constexpr int invalid_type = 12;
inline constexpr int invalid_type_spec = 13;
inline constexpr int invalid_data = 18;
inline constexpr int invalid_part = 19;
inline constexpr int not_related = 22;
inline constexpr int invalid_path = 33;
inline constexpr int bad_path_type = 36;
inline constexpr int bad_path_type2 = 37;
inline constexpr int bad_path_set = 38;
inline constexpr int out_of_range = 43;
inline constexpr int invalid_compare = 45;
inline constexpr int invalid_refine_arg = 47;
inline constexpr int type_limit = 48;
inline constexpr int no_return = 50;
inline constexpr int bad_make_arg = 55;
inline constexpr int bad_to_arg = 56;
}  // namespace script_error

// Ids of the math category, by position.
namespace math_error {
inline constexpr int zero_divide = 2;
inline constexpr int overflow = 3;
}  // namespace math_error

// Ids of the throw category, by position.
namespace throw_error {
inline constexpr int break_ = 2;
inline constexpr int return_ = 3;
inline constexpr int throw_ = 4;
inline constexpr int continue_ = 5;
}  // namespace throw_error

// Ids of the PARSE errors in the script category.
namespace script_error {
inline constexpr int parse_rule = 67;
inline constexpr int parse_end = 68;
inline constexpr int parse_invalid_ref = 69;
inline constexpr int parse_block = 70;
inline constexpr int parse_unsupported = 71;
inline constexpr int parse_infinite = 72;
inline constexpr int parse_stack = 73;
inline constexpr int parse_keep = 74;
inline constexpr int parse_into_bad = 75;
inline constexpr int parse_into_type = 76;
}  // namespace script_error

// An error in flight: what `fire` raised, until the error value is made from it.
struct FiredError {
  ErrorCategory category;
  int id;
  Cell args[3];
};

[[noreturn]] void fire(ErrorCategory category, int id, const Cell* arg1 = nullptr,
                       const Cell* arg2 = nullptr, const Cell* arg3 = nullptr);

}  // namespace zel

// Further ids used by the byte and container datatypes.
namespace zel::script_error {
inline constexpr int cannot_use = 10;
inline constexpr int not_same_type = 20;
inline constexpr int past_end = 41;
inline constexpr int missing_arg = 42;
inline constexpr int invalid_spec_field = 58;
inline constexpr int invalid_char = 62;
}  // namespace zel::script_error

namespace zel::internal_error {
inline constexpr int no_cycle = 9;
}  // namespace zel::internal_error

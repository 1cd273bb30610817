// Raising language errors: every runtime routine reports a language error through `fire` with a
// category, an id (its position in the category of the error catalog) and up to three argument
// cells. `fire` never returns.
//
// Once the error catalog exists, `fire` makes an error! value (category, id, arguments, the
// naming word of the current call as `where`, the frame depth as `stack`) and the exception
// carries it, rooted in a reference slot for as long as any copy of the exception lives, so the
// value survives collections while it unwinds. Before the catalog exists (early start-up, tests
// of the runtime alone) the exception carries the category, id and arguments only.
//
// The id constants below are computed from the catalog table, the single source of truth.
#pragma once
#include <memory>

#include "runtime/cell.h"
#include "runtime/error_catalog.h"

namespace zel {

namespace detail {
consteval int id(ErrorCategory category, std::string_view name) {
  return error_catalog::position(category, name);
}
consteval int internal(std::string_view name) { return id(ErrorCategory::internal, name); }
consteval int script(std::string_view name) { return id(ErrorCategory::script, name); }
}  // namespace detail

// Ids of the internal category, by position.
namespace internal_error {
inline constexpr int no_memory = detail::internal("no-memory");
inline constexpr int wrong_mem = detail::internal("wrong-mem");
inline constexpr int stack_overflow = detail::internal("stack-overflow");
inline constexpr int too_deep = detail::internal("too-deep");
inline constexpr int no_cycle = detail::internal("no-cycle");
inline constexpr int feature_na = detail::internal("feature-na");
inline constexpr int not_done = detail::internal("not-done");
inline constexpr int invalid_error = detail::internal("invalid-error");
}  // namespace internal_error

// Ids of the script category, by position.
namespace script_error {
inline constexpr int no_value = detail::script("no-value");
inline constexpr int need_value = detail::script("need-value");
inline constexpr int not_defined = detail::script("not-defined");
inline constexpr int not_in_context = detail::script("not-in-context");
inline constexpr int expect_arg = detail::script("expect-arg");
inline constexpr int invalid_arg = detail::script("invalid-arg");
inline constexpr int invalid_type = detail::script("invalid-type");
inline constexpr int invalid_type_spec = detail::script("invalid-type-spec");
inline constexpr int invalid_key_type = detail::script("invalid-key-type");
inline constexpr int bad_op_spec = detail::script("bad-op-spec");
inline constexpr int invalid_data = detail::script("invalid-data");
inline constexpr int invalid_part = detail::script("invalid-part");
inline constexpr int not_related = detail::script("not-related");
inline constexpr int bad_func_def = detail::script("bad-func-def");
inline constexpr int bad_func_extern = detail::script("bad-func-extern");
inline constexpr int unset_path = detail::script("unset-path");
inline constexpr int invalid_path = detail::script("invalid-path");
inline constexpr int bad_path_type = detail::script("bad-path-type");
inline constexpr int bad_path_type2 = detail::script("bad-path-type2");
inline constexpr int bad_path_set = detail::script("bad-path-set");
inline constexpr int bad_field_set = detail::script("bad-field-set");
inline constexpr int dup_vars = detail::script("dup-vars");
inline constexpr int out_of_range = detail::script("out-of-range");
inline constexpr int invalid_chars = detail::script("invalid-chars");
inline constexpr int invalid_compare = detail::script("invalid-compare");
inline constexpr int invalid_refine_arg = detail::script("invalid-refine-arg");
inline constexpr int type_limit = detail::script("type-limit");
inline constexpr int no_return = detail::script("no-return");
inline constexpr int bad_make_arg = detail::script("bad-make-arg");
inline constexpr int bad_to_arg = detail::script("bad-to-arg");
inline constexpr int invalid_spec_field = detail::script("invalid-spec-field");
inline constexpr int invalid_obj_evt = detail::script("invalid-obj-evt");
inline constexpr int cannot_use = detail::script("cannot-use");
inline constexpr int not_event_type = detail::script("not-event-type");
inline constexpr int invalid_facet_type = detail::script("invalid-facet-type");
inline constexpr int not_same_type = detail::script("not-same-type");
inline constexpr int past_end = detail::script("past-end");
inline constexpr int missing_arg = detail::script("missing-arg");
inline constexpr int invalid_months = detail::script("invalid-months");
inline constexpr int invalid_char = detail::script("invalid-char");
inline constexpr int wrong_denom = detail::script("wrong-denom");
}  // namespace script_error

// Ids of the syntax category, by position.
namespace syntax_error {
inline constexpr int malconstruct = detail::id(ErrorCategory::syntax, "malconstruct");
}  // namespace syntax_error

// Ids of the math category, by position.
namespace math_error {
inline constexpr int zero_divide = detail::id(ErrorCategory::math, "zero-divide");
inline constexpr int overflow = detail::id(ErrorCategory::math, "overflow");
}  // namespace math_error

// Ids of the throw category, by position.
namespace throw_error {
inline constexpr int break_ = detail::id(ErrorCategory::throw_, "break");
inline constexpr int return_ = detail::id(ErrorCategory::throw_, "return");
inline constexpr int throw_ = detail::id(ErrorCategory::throw_, "throw");
inline constexpr int continue_ = detail::id(ErrorCategory::throw_, "continue");
}  // namespace throw_error

// Ids of the PARSE errors in the script category.
namespace script_error {
inline constexpr int parse_rule = detail::script("parse-rule");
inline constexpr int parse_end = detail::script("parse-end");
inline constexpr int parse_invalid_ref = detail::script("parse-invalid-ref");
inline constexpr int parse_block = detail::script("parse-block");
inline constexpr int parse_unsupported = detail::script("parse-unsupported");
inline constexpr int parse_infinite = detail::script("parse-infinite");
inline constexpr int parse_stack = detail::script("parse-stack");
inline constexpr int parse_keep = detail::script("parse-keep");
inline constexpr int parse_into_bad = detail::script("parse-into-bad");
inline constexpr int parse_into_type = detail::script("parse-into-type");
}  // namespace script_error

// An error! value kept in a reference slot; the slot is freed with the last holder.
class RootedError {
 public:
  explicit RootedError(const Cell* value);
  ~RootedError();
  RootedError(const RootedError&) = delete;
  RootedError& operator=(const RootedError&) = delete;
  // The value; valid until the next allocation.
  Cell* value() const;

 private:
  i32 handle_;
};

// An error in flight.
struct FiredError {
  ErrorCategory category;
  int id;
  Cell args[3];  // copies taken when raised; not kept current by the collector
  std::shared_ptr<RootedError> error;  // the error! value, null before the catalog exists

  // The error! value, or null; valid until the next allocation.
  Cell* value() const { return error ? error->value() : nullptr; }
};

[[noreturn]] void fire(ErrorCategory category, int id, const Cell* arg1 = nullptr,
                       const Cell* arg2 = nullptr, const Cell* arg3 = nullptr);

}  // namespace zel

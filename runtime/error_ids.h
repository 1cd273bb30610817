// The error ids the C++ code raises, each named once here. Every constant is computed at compile
// time from the error catalog table (runtime/error_catalog.h), which stays the single source of
// truth: no number is written by hand, and a name that leaves the catalog stops the build.
//
// A constant is the id's position in its category (2 for the first id), what `fire` takes.
// The namespaces follow the catalog's categories; an id that is a C++ keyword gets a trailing `_`.
#pragma once
#include <string_view>

#include "runtime/error_catalog.h"

namespace zel {

namespace detail {
// Every category helper below funnels here. Being consteval, a call can only appear where its
// result is a compile-time constant, so a misspelt id is a build error rather than a wrong number
// at run time.
consteval int id(ErrorCategory category, std::string_view name) {
  return error_catalog::position(category, name);
}
// Fixes the throw category. throw_("break") is 2 and throw_("while-cond") is 6, since the table
// lists five throw ids in that order.
consteval int throw_(std::string_view name) { return id(ErrorCategory::throw_, name); }
// Fixes the syntax category. The helpers after it follow the same one-line pattern, each fixing
// the category so that a name is looked up only among that category's rows.
consteval int syntax(std::string_view name) { return id(ErrorCategory::syntax, name); }
consteval int script(std::string_view name) { return id(ErrorCategory::script, name); }
consteval int math(std::string_view name) { return id(ErrorCategory::math, name); }
consteval int access(std::string_view name) { return id(ErrorCategory::access, name); }
// Fixes the user category, whose only id is message.
consteval int user(std::string_view name) { return id(ErrorCategory::user, name); }
consteval int internal(std::string_view name) { return id(ErrorCategory::internal, name); }
}  // namespace detail

namespace throw_error {
// Equals 2, the first throw id. With throw at index 0, its code is 0 x 100 + 2 - 2 = 0.
inline constexpr int break_ = detail::throw_("break");
inline constexpr int return_ = detail::throw_("return");
// Equals 4. Its catalog message is a block that shows the error's arg1 field.
inline constexpr int throw_ = detail::throw_("throw");
inline constexpr int continue_ = detail::throw_("continue");
// Equals 6, the last of the five throw ids.
inline constexpr int while_cond = detail::throw_("while-cond");
}  // namespace throw_error

namespace syntax_error {
// Equals 2, and missing below is 3. Syntax ids without a constant here, such as no-header, still
// take positions, so malconstruct is 7 and bad-char is 8.
inline constexpr int invalid = detail::syntax("invalid");
inline constexpr int missing = detail::syntax("missing");
inline constexpr int malconstruct = detail::syntax("malconstruct");
inline constexpr int bad_char = detail::syntax("bad-char");
}  // namespace syntax_error

namespace script_error {
// Equals 2, the first script id, with code 300. The constants follow catalog order, but that order
// does not set their values. Moving a line here changes nothing, while moving a row in the catalog
// renumbers every later script id.
inline constexpr int no_value = detail::script("no-value");
inline constexpr int need_value = detail::script("need-value");
inline constexpr int not_defined = detail::script("not-defined");
inline constexpr int not_in_context = detail::script("not-in-context");
inline constexpr int no_arg = detail::script("no-arg");
inline constexpr int expect_arg = detail::script("expect-arg");
inline constexpr int expect_val = detail::script("expect-val");
inline constexpr int cannot_use = detail::script("cannot-use");
// Equals 11, because expect-type and the other rows before it still count even where they have no
// constant here. Its code is 300 + 11 - 2 = 309.
inline constexpr int invalid_arg = detail::script("invalid-arg");
inline constexpr int invalid_type = detail::script("invalid-type");
inline constexpr int invalid_type_spec = detail::script("invalid-type-spec");
inline constexpr int invalid_key_type = detail::script("invalid-key-type");
inline constexpr int no_op_arg = detail::script("no-op-arg");
// Its catalog message is a text, so no error field appears in it.
inline constexpr int bad_op_spec = detail::script("bad-op-spec");
inline constexpr int invalid_data = detail::script("invalid-data");
inline constexpr int invalid_part = detail::script("invalid-part");
inline constexpr int not_same_type = detail::script("not-same-type");
inline constexpr int not_same_class = detail::script("not-same-class");
inline constexpr int not_related = detail::script("not-related");
inline constexpr int bad_func_def = detail::script("bad-func-def");
inline constexpr int bad_func_extern = detail::script("bad-func-extern");
inline constexpr int no_refine = detail::script("no-refine");
inline constexpr int bad_refines = detail::script("bad-refines");
inline constexpr int bad_refine = detail::script("bad-refine");
inline constexpr int dup_refine = detail::script("dup-refine");
inline constexpr int word_first = detail::script("word-first");
inline constexpr int empty_path = detail::script("empty-path");
inline constexpr int unset_path = detail::script("unset-path");
inline constexpr int invalid_path = detail::script("invalid-path");
inline constexpr int invalid_path_set = detail::script("invalid-path-set");
inline constexpr int invalid_path_get = detail::script("invalid-path-get");
inline constexpr int bad_path_type = detail::script("bad-path-type");
inline constexpr int bad_path_type2 = detail::script("bad-path-type2");
inline constexpr int bad_path_set = detail::script("bad-path-set");
inline constexpr int bad_field_set = detail::script("bad-field-set");
inline constexpr int dup_vars = detail::script("dup-vars");
inline constexpr int past_end = detail::script("past-end");
inline constexpr int missing_arg = detail::script("missing-arg");
inline constexpr int out_of_range = detail::script("out-of-range");
inline constexpr int invalid_chars = detail::script("invalid-chars");
inline constexpr int invalid_compare = detail::script("invalid-compare");
inline constexpr int invalid_refine_arg = detail::script("invalid-refine-arg");
inline constexpr int type_limit = detail::script("type-limit");
inline constexpr int no_return = detail::script("no-return");
inline constexpr int bad_make_arg = detail::script("bad-make-arg");
inline constexpr int bad_to_arg = detail::script("bad-to-arg");
inline constexpr int invalid_months = detail::script("invalid-months");
inline constexpr int invalid_spec_field = detail::script("invalid-spec-field");
inline constexpr int move_bad = detail::script("move-bad");
inline constexpr int too_long = detail::script("too-long");
inline constexpr int invalid_char = detail::script("invalid-char");
inline constexpr int bad_loop_series = detail::script("bad-loop-series");
inline constexpr int wrong_denom = detail::script("wrong-denom");
inline constexpr int bad_denom = detail::script("bad-denom");
inline constexpr int invalid_obj_evt = detail::script("invalid-obj-evt");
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
inline constexpr int not_event_type = detail::script("not-event-type");
inline constexpr int invalid_facet_type = detail::script("invalid-facet-type");
// The last script row of the catalog, computed like the others with no number written here.
inline constexpr int zb_invalid_record = detail::script("zb-invalid-record");
}  // namespace script_error

namespace math_error {
// Equals 2, with code 400; overflow below is 3 and code 401.
inline constexpr int zero_divide = detail::math("zero-divide");
inline constexpr int overflow = detail::math("overflow");
}  // namespace math_error

namespace access_error {
inline constexpr int cannot_open = detail::access("cannot-open");
inline constexpr int invalid_utf8 = detail::access("invalid-utf8");
// Equals 6, with code 504. Its message shows two fields, arg1 and arg2.
inline constexpr int no_connect = detail::access("no-connect");
inline constexpr int no_scheme = detail::access("no-scheme");
inline constexpr int unknown_scheme = detail::access("unknown-scheme");
// Its catalog message is a block holding one text and no field.
inline constexpr int invalid_port = detail::access("invalid-port");
inline constexpr int invalid_actor = detail::access("invalid-actor");
inline constexpr int no_port_action = detail::access("no-port-action");
inline constexpr int no_create = detail::access("no-create");
inline constexpr int no_codec = detail::access("no-codec");
inline constexpr int bad_media = detail::access("bad-media");
}  // namespace access_error

namespace user_error {
// Equals 2. The user message is the word arg1 itself, so the text the error shows comes from its
// first argument.
inline constexpr int message = detail::user("message");
}  // namespace user_error

namespace internal_error {
// Equals 4, behind bad-path and not-here, which have no constants here. Its code is 900 + 4 - 2 =
// 902.
inline constexpr int no_memory = detail::internal("no-memory");
inline constexpr int wrong_mem = detail::internal("wrong-mem");
inline constexpr int stack_overflow = detail::internal("stack-overflow");
inline constexpr int too_deep = detail::internal("too-deep");
inline constexpr int no_cycle = detail::internal("no-cycle");
inline constexpr int feature_na = detail::internal("feature-na");
inline constexpr int not_done = detail::internal("not-done");
inline constexpr int invalid_error = detail::internal("invalid-error");
inline constexpr int routines = detail::internal("routines");
// Equals 14. Deprecated, the last internal row, follows at 15 without a constant.
inline constexpr int zel_system = detail::internal("zel-system");
}  // namespace internal_error

}  // namespace zel

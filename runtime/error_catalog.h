// The error catalog as data: the ten categories in their fixed order, each with its title and
// its ids in order with their messages. This table is the single source of truth: the id
// constants of runtime/fire.h are computed from it at compile time, and start-up builds the
// catalog objects (`errors` and one object per category) from it.
//
// An id's position in its category object is its index among the category's ids plus 2 (the
// fields `code` and `type` come first); its code is category x 100 + position - 2.
// A message is a text, or a block of texts and words naming error fields (":arg1" a get-word,
// "arg1" a word), or, for the user category, the word arg1 itself.
#pragma once
#include <array>
#include <string_view>

#include "runtime/arena.h"

namespace zel {

// Categories of the error catalog, by their index in the `errors` object.
enum class ErrorCategory : u8 {
  // The enumerator values are the category indexes 0 to 9 and also index kCategoryNames and
  // kTitles, so the three must keep the same order. With the code formula above, math (4) gives
  // its first id, zero-divide at position 2, the code 400, and access (5) gives no-connect, its
  // fifth id at position 6, the code 504.
  throw_ = 0, note, syntax, script, math, access, reserved1, reserved2, user, internal
};

}  // namespace zel

namespace zel::error_catalog {

// Sizes both name arrays. It has to equal the number of ErrorCategory enumerators, because the
// arrays are indexed by enumerator value. An initializer with more names than this count does not
// compile.
inline constexpr int kCategories = 10;

// Category names in enumerator order. Only the first differs from its enumerator, which needs a
// trailing underscore because throw is a C++ keyword.
inline constexpr std::array<std::string_view, kCategories> kCategoryNames = {
    "throw", "note", "syntax", "script", "math", "access", "reserved1", "reserved2", "user",
    "internal"};
// One title per category, in the same enumerator order. Lookups use the category's value, so
// kTitles[4] is the math title.
inline constexpr std::array<std::string_view, kCategories> kTitles = {
    "Throw Error", "note", "Syntax Error", "Script Error", "Math Error", "Access Error",
    "Reserved1 Error", "Reserved2 Error", "User Error", "Internal Error"};

// How parts is read. Text keeps parts[0] alone as the whole message, block lists the filled parts
// in order, and word takes parts[0] as a word, as the single user row does.
enum class Form : u8 { text, block, word };

// One catalog row. Within a category, the order of its rows sets each id's position, and through
// it the code and the value of every constant computed from that id.
struct Entry {
  // Chooses the category object the id goes into. Rows of other categories never count toward this
  // id's position.
  ErrorCategory category;
  // The id as the language names it, hyphenated. position() compares it exactly, so a C++ constant
  // must spell it the same way.
  std::string_view id;
  // Selects how parts is read; see Form.
  Form form;
  // Six slots cover the longest messages, expect-arg and bad-path-type, which fill all six. A row
  // with a seventh part fails to compile, and the slots a row leaves out are value-initialized.
  std::array<std::string_view, 6> parts;
};

using C = ErrorCategory;

// clang-format off
inline constexpr Entry kEntries[] = {
    {C::throw_, "break", Form::text, {"no loop to break"}},
    {C::throw_, "return", Form::text, {"return or exit not in function"}},
    {C::throw_, "throw", Form::block, {"no catch for throw:", ":arg1"}},
    {C::throw_, "continue", Form::text, {"no loop to continue"}},
    {C::throw_, "while-cond", Form::text,
      {"BREAK/CONTINUE cannot be used in WHILE condition block"}},
    {C::note, "no-load", Form::block, {"cannot load: ", ":arg1"}},
    {C::syntax, "invalid", Form::block, {":arg1", "invalid", ":arg2", "at", ":arg3"}},
    {C::syntax, "missing", Form::block, {":arg1", "missing", ":arg2", "at", ":arg3"}},
    {C::syntax, "no-header", Form::block, {"script is missing a Zel header:", ":arg1"}},
    {C::syntax, "no-zs-header", Form::block, {"script is missing a Zel/System header:", ":arg1"}},
    {C::syntax, "bad-header", Form::block, {"script header is not valid:", ":arg1"}},
    {C::syntax, "malconstruct", Form::block, {":arg1", "invalid construction spec at", ":arg2"}},
    {C::syntax, "bad-char", Form::block, {":arg1", "invalid character at", ":arg2"}},
    {C::script, "no-value", Form::block, {":arg1", "has no value"}},
    {C::script, "need-value", Form::block, {":arg1", "needs a value"}},
    {C::script, "not-defined", Form::block, {":arg1", "word is not bound to a context"}},
    {C::script, "not-in-context", Form::block, {"context for", ":arg1", "is not available"}},
    {C::script, "no-arg", Form::block, {":arg1", "is missing its", ":arg2", "argument"}},
    {C::script, "expect-arg", Form::block,
      {":arg1", "does not allow", ":arg2", "for its", ":arg3", "argument"}},
    {C::script, "expect-val", Form::block, {"expected", ":arg1", "not", ":arg2"}},
    {C::script, "expect-type", Form::block, {":arg1", ":arg2", "field must be of type", ":arg3"}},
    {C::script, "cannot-use", Form::block, {"cannot use", ":arg1", "on", ":arg2", "value"}},
    {C::script, "invalid-arg", Form::block, {"invalid argument:", ":arg1"}},
    {C::script, "invalid-type", Form::block, {":arg1", "type is not allowed here"}},
    {C::script, "invalid-type-spec", Form::block, {"invalid type specifier:", ":arg1"}},
    {C::script, "invalid-key-type", Form::block, {"invalid key type:", ":arg1"}},
    {C::script, "invalid-op", Form::block, {"invalid operator:", ":arg1"}},
    {C::script, "no-op-arg", Form::block, {":arg1", "operator is missing an argument"}},
    {C::script, "bad-op-spec", Form::text,
      {"making an op! requires a function with only 2 arguments and no lit/get-word on "
       "left argument"}},
    {C::script, "invalid-data", Form::block, {"data not in correct format:", ":arg1"}},
    {C::script, "invalid-part", Form::block, {"invalid /part count:", ":arg1"}},
    {C::script, "not-same-type", Form::text, {"values must be of the same type"}},
    {C::script, "not-same-class", Form::block, {"cannot coerce", ":arg1", "to", ":arg2"}},
    {C::script, "not-related", Form::block, {"incompatible argument for", ":arg1", "of", ":arg2"}},
    {C::script, "bad-func-def", Form::block, {"invalid function definition:", ":arg1"}},
    {C::script, "bad-func-arg", Form::block, {"function argument", ":arg1", "is not valid"}},
    {C::script, "bad-func-extern", Form::block, {"invalid /extern value:", ":arg1"}},
    {C::script, "no-refine", Form::block, {":arg1", "has no refinement called", ":arg2"}},
    {C::script, "bad-refines", Form::text, {"incompatible or invalid refinements"}},
    {C::script, "bad-refine", Form::block, {"invalid refinement value:", ":arg1"}},
    {C::script, "dup-refine", Form::block, {"duplicate refinement usage in:", ":arg1"}},
    {C::script, "word-first", Form::block, {"path must start with a word:", ":arg1"}},
    {C::script, "empty-path", Form::text, {"cannot evaluate an empty path value"}},
    {C::script, "unset-path", Form::block, {":arg2", "is unset in path", ":arg1"}},
    {C::script, "invalid-path", Form::block, {"cannot access", ":arg2", "in path", ":arg1"}},
    {C::script, "invalid-path-set", Form::block, {"unsupported type in", ":arg1", "set-path"}},
    {C::script, "invalid-path-get", Form::block, {"unsupported type in", ":arg1", "get-path"}},
    {C::script, "bad-path-type", Form::block,
      {":arg3", "returned a", ":arg2", "value, so", ":arg1", "could not be accessed"}},
    {C::script, "bad-path-type2", Form::block,
      {"path element >", ":arg1", "< does not apply to", ":arg2", "type"}},
    {C::script, "bad-path-set", Form::block, {"cannot set", ":arg2", "in path", ":arg1"}},
    {C::script, "bad-field-set", Form::block,
      {"cannot set", ":arg1", "field to", ":arg2", "datatype"}},
    {C::script, "dup-vars", Form::block, {"duplicate variable specified:", ":arg1"}},
    {C::script, "past-end", Form::text, {"out of range or past end"}},
    {C::script, "missing-arg", Form::text, {"missing a required argument or refinement"}},
    {C::script, "out-of-range", Form::block, {"value out of range:", ":arg1"}},
    {C::script, "invalid-chars", Form::text, {"contains invalid characters"}},
    {C::script, "invalid-compare", Form::block, {"cannot compare", ":arg1", "with", ":arg2"}},
    {C::script, "wrong-type", Form::block, {"datatype assertion failed for:", ":arg1"}},
    {C::script, "invalid-refine-arg", Form::block, {"invalid", ":arg1", "argument:", ":arg2"}},
    {C::script, "type-limit", Form::block, {":arg1", "overflow/underflow"}},
    {C::script, "size-limit", Form::block, {"maximum limit reached:", ":arg1"}},
    {C::script, "no-return", Form::text, {"block did not return a value"}},
    {C::script, "throw-usage", Form::text, {"invalid use of a thrown error value"}},
    {C::script, "locked-word", Form::block, {"protected word - cannot modify:", ":arg1"}},
    {C::script, "protected", Form::text, {"protected value or series - cannot modify"}},
    {C::script, "bad-bad", Form::block, {":arg1", "error:", ":arg2"}},
    {C::script, "bad-make-arg", Form::block, {"cannot MAKE", ":arg1", "from:", ":arg2"}},
    {C::script, "bad-to-arg", Form::block, {"cannot MAKE/TO", ":arg1", "from:", ":arg2"}},
    {C::script, "invalid-months", Form::text, {"invalid system/locale/month list"}},
    {C::script, "invalid-spec-field", Form::block, {"invalid", ":arg1", "field in spec block"}},
    {C::script, "missing-spec-field", Form::block, {":arg1", "not found in spec block"}},
    {C::script, "move-bad", Form::block, {"Cannot MOVE elements from", ":arg1", "to", ":arg2"}},
    {C::script, "too-long", Form::text, {"Content too long"}},
    {C::script, "invalid-char", Form::block, {"Invalid char! value:", ":arg1"}},
    {C::script, "bad-loop-series", Form::block, {"Loop series changed to invalid value:", ":arg1"}},
    {C::script, "wrong-denom", Form::block, {":arg1", "not same denomination as", ":arg2"}},
    {C::script, "bad-denom", Form::block, {"invalid denomination:", ":arg1"}},
    {C::script, "invalid-obj-evt", Form::block, {"invalid object event handler:", ":arg1"}},
    {C::script, "parse-rule", Form::block, {"PARSE - invalid rule or usage of rule:", ":arg1"}},
    {C::script, "parse-end", Form::block, {"PARSE - unexpected end of rule after:", ":arg1"}},
    {C::script, "parse-invalid-ref", Form::block,
      {"PARSE - get-word refers to a different series!", ":arg1"}},
    {C::script, "parse-block", Form::block, {"PARSE - input must be of any-block! type:", ":arg1"}},
    {C::script, "parse-unsupported", Form::text,
      {"PARSE - matching by datatype not supported for any-string! input"}},
    {C::script, "parse-infinite", Form::block,
      {"PARSE - infinite recursion at rule: [", ":arg1", "]"}},
    {C::script, "parse-stack", Form::text, {"PARSE - stack limit reached"}},
    {C::script, "parse-keep", Form::text, {"PARSE - KEEP is used without a wrapping COLLECT"}},
    {C::script, "parse-into-bad", Form::text,
      {"PARSE - COLLECT INTO/AFTER invalid series! argument"}},
    {C::script, "parse-into-type", Form::text,
      {"PARSE - COLLECT INTO/AFTER expects a series! of compatible datatype"}},
    {C::script, "draw-invalid", Form::block, {"DRAW - invalid input at:", ":arg1"}},
    {C::script, "draw-infinite", Form::block, {"DRAW - infinite recursion at:", ":arg1"}},
    {C::script, "invalid-data-facet", Form::block, {"invalid DATA facet content", ":arg1"}},
    {C::script, "face-type", Form::block, {"VIEW - invalid face type:", ":arg1"}},
    {C::script, "not-window", Form::text, {"VIEW - expected a window root face"}},
    {C::script, "bad-window", Form::text,
      {"VIEW - a window face cannot be nested in another window"}},
    {C::script, "not-linked", Form::text, {"VIEW - face not linked to a window"}},
    {C::script, "not-event-type", Form::block, {"VIEW - not a valid event type", ":arg1"}},
    {C::script, "invalid-facet-type", Form::block, {"VIEW - invalid rate value:", ":arg1"}},
    {C::script, "vid-invalid-syntax", Form::block, {"VID - invalid syntax at:", ":arg1"}},
    {C::script, "rtd-invalid-syntax", Form::block, {"RTD - invalid syntax at:", ":arg1"}},
    {C::script, "rtd-no-match", Form::block,
      {"RTD - opening/closing tag not matching for:", ":arg1"}},
    {C::script, "react-bad-func", Form::text,
      {"REACT - /LINK option requires a function! as argument"}},
    {C::script, "react-not-enough", Form::text,
      {"REACT - reactive functions must accept at least 2 arguments"}},
    {C::script, "react-no-match", Form::text,
      {"REACT - objects block length must match reaction function arg count"}},
    {C::script, "react-bad-obj", Form::text, {"REACT - target can only contain object values"}},
    {C::script, "react-gctx", Form::block, {"REACT - word", ":arg1", "is not a reactor's field"}},
    {C::script, "lib-invalid-arg", Form::block, {"LIBZEL - invalid argument for", ":arg1"}},
    {C::script, "zb-invalid-record", Form::block, {"ZELBIN - invalid record at index", ":arg1"}},
    {C::math, "zero-divide", Form::text, {"attempt to divide by zero"}},
    {C::math, "overflow", Form::text, {"math or number overflow"}},
    {C::math, "positive", Form::text, {"positive number required"}},
    {C::access, "cannot-open", Form::block, {"cannot open:", ":arg1"}},
    {C::access, "cannot-close", Form::block, {"cannot close:", ":arg1"}},
    {C::access, "invalid-utf8", Form::block, {"invalid UTF-8 encoding:", ":arg1"}},
    {C::access, "not-open", Form::block, {"port is not open:", ":arg1"}},
    {C::access, "no-connect", Form::block, {"cannot connect:", ":arg1", "reason:", ":arg2"}},
    {C::access, "no-scheme", Form::block, {"missing port scheme:", ":arg1"}},
    {C::access, "unknown-scheme", Form::block, {"scheme is unknown:", ":arg1"}},
    {C::access, "invalid-spec", Form::block, {"invalid spec or options:", ":arg1"}},
    {C::access, "invalid-port", Form::block, {"invalid port object (invalid field values)"}},
    {C::access, "invalid-actor", Form::block, {"invalid port actor (must be handle or object)"}},
    {C::access, "no-port-action", Form::text, {"port action not supported"}},
    {C::access, "no-create", Form::block, {"cannot create:", ":arg1"}},
    {C::access, "no-codec", Form::block, {"cannot decode or encode (no codec):", ":arg1"}},
    {C::access, "bad-media", Form::block, {"bad media data (corrupt image, sound, video)"}},
    {C::access, "invalid-cmd", Form::block, {"invalid port command:", ":arg1"}},
    {C::user, "message", Form::word, {"arg1"}},
    {C::internal, "bad-path", Form::block, {"bad path:", "arg1"}},
    {C::internal, "not-here", Form::block, {"arg1", "not supported on your system"}},
    {C::internal, "no-memory", Form::text, {"not enough memory"}},
    {C::internal, "wrong-mem", Form::text, {"failed to release memory"}},
    {C::internal, "stack-overflow", Form::text, {"stack overflow"}},
    {C::internal, "limit-hit", Form::block, {"internal limit reached:", ":arg1"}},
    {C::internal, "too-deep", Form::text, {"block or paren series is too deep to process"}},
    {C::internal, "no-cycle", Form::text, {"circular reference not allowed"}},
    {C::internal, "feature-na", Form::text, {"feature not available"}},
    {C::internal, "not-done", Form::text, {"reserved for future use (or not yet implemented)"}},
    {C::internal, "invalid-error", Form::block, {"invalid error object field value:", ":arg1"}},
    {C::internal, "routines", Form::text,
      {"routines require compilation, from OS shell: `zel -r <script.zel>`"}},
    {C::internal, "zel-system", Form::text,
      {"contains Zel/System code which requires compilation"}},
    {C::internal, "deprecated", Form::block,
      {"arg1", "is DEPRECATED, please use", "arg2", "instead"}},
};
// clang-format on

inline constexpr int kEntryCount = static_cast<int>(std::size(kEntries));

// The position of an id in its category (2 for the first id); a name that is not in the
// catalog does not compile where a constant is computed from it.
consteval int position(ErrorCategory category, std::string_view id) {
  // Starts at 2 because code and type take positions 0 and 1 of every category object.
  int p = 2;
  // Scans the whole table in row order rather than one category's range, so a category's count
  // does not depend on its rows being contiguous.
  for (const Entry& e : kEntries) {
    // Rows of other categories are skipped without moving the position.
    if (e.category != category) continue;
    // The first match wins. For syntax, invalid returns 2, missing returns 3, and bad-char, the
    // seventh syntax row, returns 8.
    if (e.id == id) return p;
    // Each earlier row of the same category that did not match moves the position one further.
    ++p;
  }
  // A throw may not be reached during constant evaluation. Because the function is consteval, an
  // unknown id or a wrong category makes the constant being computed ill-formed, and the build
  // fails.
  throw "error id not in the catalog";
}

}  // namespace zel::error_catalog

// The `parse` native's entry: argument checks, the comparison mode, the /part limit, then the
// engine; its result becomes the native's result.
#include "datatypes/block.h"
#include "datatypes/logic.h"
#include "datatypes/names.h"
#include "datatypes/registry.h"
#include "evaluator/parse.h"
#include "evaluator/parse_engine.h"
#include "evaluator/parse_match.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::natives {

namespace {

// Accepted inputs are binary!, any block type, or a type that parse::string_type_q accepts.
bool input_type_q(u32 t) {
  return t == TYPE_BINARY || block::any_block_q(t) || parse::string_type_q(t);
}

// Adds vector!, image! and series! to the input types; these are used only to check the /part
// length argument.
bool series_type_q(u32 t) {
  return input_type_q(t) || t == TYPE_VECTOR || t == TYPE_IMAGE || t == TYPE_SERIES;
}

// Raises expect-arg with the current call, the datatype of the offending value and the argument's
// name as a word; it never returns.
[[noreturn]] void expect(const Cell* value, const char* argument) {
  const Cell call = stack::get_call();
  const Cell type = datatype::value(type_of(value));
  const Cell name = names::word(argument);
  fire(ErrorCategory::script, script_error::expect_arg, &call, &type, &name);
}

// `part` and `trace` are offsets from the input cell, and a negative value means the refinement is
// absent; the rules block is always the second cell.
void check_arguments(const Cell* args, i32 part, i32 trace) {
  if (!input_type_q(type_of(args))) expect(args, "input");
  if (type_of(args + 1) != TYPE_BLOCK) expect(args + 1, "rules");
  if (part >= 0) {
    const u32 t = type_of(args + part);
    if (t != TYPE_INTEGER && t != TYPE_FLOAT && !series_type_q(t)) expect(args + part, "length");
  }
  if (trace >= 0 && type_of(args + trace) != TYPE_FUNCTION) expect(args + trace, "callback");
}

// The absolute head index the /part value gives.
i32 part_limit(const Cell* input, const Cell* part) {
  // An integer is added to the input's head, so head 2 with /part 3 gives 5. A series of the same
  // type over the same buffer gives its own head index. Anything else raises invalid-refine-arg.
  const i32 head = static_cast<i32>(input->data1);
  if (type_of(part) == TYPE_INTEGER) return head + static_cast<i32>(part->data2);
  if (type_of(part) == type_of(input) && part->data2 == input->data2) {
    return static_cast<i32>(part->data1);
  }
  const Cell refinement = names::word("part", TYPE_REFINEMENT);
  const Cell value = *part;
  fire(ErrorCategory::script, script_error::invalid_refine_arg, &refinement, &value);
}

}  // namespace

Cell* parse_star(bool check, i32 case_, i32 part, i32 trace) {
  Cell* args = stack::arguments();
  if (check) check_arguments(args, part, trace);
  const i32 mode = case_ >= 0 ? parse::kCaseSensitive : parse::kCaseInsensitive;
  i32 limit = 0;
  if (part >= 0) {
    limit = part_limit(args, args + part);
    // A limit below 1 (for example head 0 with /part 0, or head 2 with /part -5) does not run the
    // rules. The answer is true only when the input is already at its end.
    if (limit < 1) {
      Cell input = *args;
      const i32 head = static_cast<i32>(input.data1);
      const bool empty = head >= parse::abs_length(&input);
      *args = Cell{TYPE_LOGIC, empty ? 1u : 0u, 0, 0};
      return args;
    }
  }
  // The engine's result overwrites the input argument cell, which is handed back as the native's
  // result.
  Cell* result = parse::process(args, args + 1, mode, limit, trace >= 0 ? args + trace : nullptr);
  *args = *result;
  return args;
}

// The three entries are the offsets for /case, /part and /trace, in that order.
void parse_entry(bool check, const i32* refinements) {
  parse_star(check, refinements[0], refinements[1], refinements[2]);
}

}  // namespace zel::natives
